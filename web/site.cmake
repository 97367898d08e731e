# The site of the browser edition, built with emcmake into build-web/site:
# the page, the game as bosco.js and bosco.wasm, the manifest with the
# game's icon, and the service worker that keeps them all. How the game
# itself is compiled and linked for the page is said in CMakeLists.txt.
set_target_properties(bosco PROPERTIES SUFFIX ".js")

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
