# The site of the browser edition, built with emcmake into build-web/site:
# the page, the game as bosco.js and bosco.wasm, the manifest with the
# game's icon, and the service worker that keeps them all.
#
# The smallest build that keeps the game as it is, measured file by file
# (see the README): -Oz with link-time optimisation and emscripten's small
# allocator. The game's waits unwind and rewind its stack (ASYNCIFY); every
# function that can reach one is instrumented, which the thrown endings
# (program end, restart) make most of the program, through the JavaScript
# trampolines of emscripten's exceptions. No file system: the saved game goes
# to localStorage through the page.
set(BOSCO_WEB_COMPILE -fexceptions -flto -Oz)
target_compile_options(bosco_core PRIVATE ${BOSCO_WEB_COMPILE})
target_compile_options(bosco PRIVATE ${BOSCO_WEB_COMPILE})
set_target_properties(bosco PROPERTIES SUFFIX ".js")
target_link_options(bosco PRIVATE
  ${BOSCO_WEB_COMPILE}
  -sMALLOC=emmalloc
  -sASYNCIFY
  # Room for the locals of the whole call chain that a wait unwinds.
  -sASYNCIFY_STACK_SIZE=65536
  -sFILESYSTEM=0
  -sSUPPORT_ERRNO=0
  -sTEXTDECODER=2
  -sDYNAMIC_EXECUTION=0
  -sENVIRONMENT=web
  -sMODULARIZE
  -sEXPORT_NAME=createBosco
  -sINCOMING_MODULE_JS_API=[onAbort])

set(BOSCO_SITE ${CMAKE_BINARY_DIR}/site)
set(BOSCO_WEB ${CMAKE_CURRENT_SOURCE_DIR}/web)
set(BOSCO_PAGE_FILES
  ${BOSCO_WEB}/index.html
  ${BOSCO_WEB}/page.js
  ${BOSCO_WEB}/manifest.webmanifest
  ${CMAKE_CURRENT_SOURCE_DIR}/packaging/bosco.svg)
# What the service worker keeps: every file of the site but itself.
set(BOSCO_KEPT_FILES index.html page.js bosco.js bosco.wasm manifest.webmanifest bosco.svg)
add_custom_command(
  OUTPUT ${BOSCO_SITE}/sw.js
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${BOSCO_SITE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BOSCO_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy ${BOSCO_PAGE_FILES} $<TARGET_FILE:bosco>
          $<TARGET_FILE_DIR:bosco>/bosco.wasm ${BOSCO_SITE}
  COMMAND ${CMAKE_COMMAND} -DSITE=${BOSCO_SITE} -DTEMPLATE=${BOSCO_WEB}/sw.js
          "-DFILES=${BOSCO_KEPT_FILES}" -P ${BOSCO_WEB}/stamp-worker.cmake
  DEPENDS bosco ${BOSCO_PAGE_FILES} ${BOSCO_WEB}/sw.js ${BOSCO_WEB}/stamp-worker.cmake
  COMMENT "The site in ${BOSCO_SITE}"
  VERBATIM)
add_custom_target(site ALL DEPENDS ${BOSCO_SITE}/sw.js)
