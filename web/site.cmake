# The site of the browser edition, built with emcmake into build-web/site.

target_compile_options(bosco_core PRIVATE -fexceptions)
target_compile_options(bosco PRIVATE -fexceptions)
set_target_properties(bosco PROPERTIES SUFFIX ".js")
target_link_options(bosco PRIVATE
  -fexceptions
  -sASYNCIFY
  # Room for the whole call chain that a wait for a key unwinds.
  -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE
  -sEXPORT_NAME=createBosco
  -sENVIRONMENT=web
  -sINCOMING_MODULE_JS_API=[preRun,print,printErr]
  -lidbfs.js
  "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/storage.js")
set_property(TARGET bosco APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/storage.js)

set(BOSCO_SITE ${CMAKE_BINARY_DIR}/site)
set(BOSCO_XTERM ${CMAKE_CURRENT_SOURCE_DIR}/web/node_modules/@xterm/xterm)
set(BOSCO_PAGE_FILES
  ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html
  ${CMAKE_CURRENT_SOURCE_DIR}/web/page.js
  ${CMAKE_CURRENT_SOURCE_DIR}/web/style.css
  ${BOSCO_XTERM}/lib/xterm.js
  ${BOSCO_XTERM}/css/xterm.css)
add_custom_command(
  OUTPUT ${BOSCO_SITE}/index.html
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BOSCO_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy ${BOSCO_PAGE_FILES} $<TARGET_FILE:bosco>
          $<TARGET_FILE_DIR:bosco>/bosco.wasm ${BOSCO_SITE}
  DEPENDS bosco ${BOSCO_PAGE_FILES}
  COMMENT "The site in ${BOSCO_SITE}")
add_custom_target(site ALL DEPENDS ${BOSCO_SITE}/index.html)
