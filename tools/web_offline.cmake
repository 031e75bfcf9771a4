# cmake -DSITE=DIR -DWORKER=FILE -P web_offline.cmake
# Writes DIR/service-worker.js from the worker's source FILE, with the list of
# every file of the site that the offline copy keeps (its path, size and
# digest; dot files and the worker itself left out) and the site's version:
# a digest of the worker's source and of every listed file's path and
# contents, so that any change to the page, the app or the pack makes a new
# version, and the same files always the same one.
if(NOT IS_DIRECTORY "${SITE}" OR NOT EXISTS "${WORKER}")
  message(FATAL_ERROR "usage: cmake -DSITE=DIR -DWORKER=FILE -P web_offline.cmake")
endif()
set(worker_name service-worker.js)
get_filename_component(SITE "${SITE}" ABSOLUTE)

file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${SITE}" "${SITE}/*")
list(SORT found)
file(READ "${WORKER}" source)
set(digests "${source}")
set(entries)
foreach(path IN LISTS found)
  if(path STREQUAL worker_name OR path MATCHES "(^|/)\\." OR path MATCHES "\\.tmp(-[0-9]+)?(/|$)")
    continue()
  endif()
  if(path MATCHES "[\"\\\\\n]")
    message(FATAL_ERROR "${SITE}/${path}: a file name the offline list cannot hold")
  endif()
  file(SHA256 "${SITE}/${path}" digest)
  file(SIZE "${SITE}/${path}" bytes)
  string(SUBSTRING "${digest}" 0 16 short)
  string(APPEND digests "${path}\n${digest}\n")
  list(APPEND entries "\n  [\"${path}\", ${bytes}, \"${short}\"]")
endforeach()
if(NOT entries)
  message(FATAL_ERROR "${SITE}: no file to keep offline")
endif()
string(SHA256 whole "${digests}")
string(SUBSTRING "${whole}" 0 16 HADITH_OFFLINE_VERSION)
list(JOIN entries "," HADITH_OFFLINE_FILES)
string(APPEND HADITH_OFFLINE_FILES "\n")
configure_file("${WORKER}" "${SITE}/${worker_name}.tmp" @ONLY)
file(RENAME "${SITE}/${worker_name}.tmp" "${SITE}/${worker_name}")
list(LENGTH entries count)
message(STATUS "offline copy: ${count} files, version ${HADITH_OFFLINE_VERSION}")
