# Writes the site's service worker from web/sw.js: its version is a digest of
# every other file of the site, so any change to the site changes the worker.
# Run as: cmake -DSITE=dir -DTEMPLATE=web/sw.js -DFILES="a;b;..." -P stamp-worker.cmake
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
