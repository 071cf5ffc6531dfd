# Writes the service worker (service_worker.js.in) into the site, its cache
# named by the hash of the site's files: run at build time, after the files
# are in place.
#   cmake -DSITE=dir -DTEMPLATE=file -P service_worker.cmake
set(files index.html page.css page.js from-file.js program.js picture.js reader.js paste.js keys.js sound.js bar.js pointer.js offline.js nuvo.js nuvo.wasm manifest.webmanifest icon-192.png icon-512.png)
set(hashes "")
set(listed "'./'")
foreach(file IN LISTS files)
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND hashes "${file} ${hash}\n")
  string(APPEND listed ", '${file}'")
endforeach()
string(SHA256 site_hash "${hashes}")
string(SUBSTRING ${site_hash} 0 16 NUVO_SITE_HASH)
set(NUVO_SITE_FILES ${listed})
configure_file(${TEMPLATE} ${SITE}/service-worker.js @ONLY)
