# Stamps the game's version into the page (a digest of the game's own two
# files: a session kept by the page plays again only in the same game), then
# writes the site's service worker from web/sw.js: its version is a digest of
# every other file of the site, so any change to the site changes the worker.
# Run as: cmake -DSITE=dir -DTEMPLATE=web/sw.js -DFILES="a;b;..." -P stamp-worker.cmake
file(SHA256 "${SITE}/bosco.js" script)
file(SHA256 "${SITE}/bosco.wasm" code)
string(SHA256 game "${script} ${code}")
string(SUBSTRING "${game}" 0 16 BOSCO_GAME_VERSION)
configure_file("${SITE}/page.js" "${SITE}/page.js" @ONLY)
set(digests "")
set(names "")
foreach(name IN LISTS FILES)
  file(SHA256 "${SITE}/${name}" digest)
  string(APPEND digests "${name} ${digest}\n")
  list(APPEND names "'${name}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 BOSCO_SITE_VERSION)
# The site's own address stands for its page.
list(TRANSFORM names REPLACE "^'index.html'$" "'./'")
list(JOIN names ", " BOSCO_SITE_FILES)
configure_file("${TEMPLATE}" "${SITE}/sw.js" @ONLY)
