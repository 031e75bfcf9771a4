# cmake -DSITE=DIR -DWORKER=FILE -P web_offline.cmake
# Writes DIR/service-worker.js from the worker's source FILE, with the list of
# every file of the site that the offline copy keeps (its path, size and
# digest; dot files, the worker itself and the compressed copies beside files
# left out) and the site's version: a digest of the worker's source and of
# every listed file's path and contents, so that any change to the page, the
# app or the pack makes a new version, and the same files always the same one.
#
# Before that, the page (index.html) is made to ask for every file it names
# with ?v=ASSETS, a digest of every other file of the site, and told ASSETS
# (its hadith-version meta), which it adds to every file it fetches: a static
# host may then give every file a long lifetime but the page, the worker and
# the manifest (docs/platforms.md). After it, every compressible file gets a
# brotli and a gzip copy beside it (NAME.br, NAME.gz), for hosts that serve
# them, when the tools are there.
if(NOT IS_DIRECTORY "${SITE}" OR NOT EXISTS "${WORKER}")
  message(FATAL_ERROR "usage: cmake -DSITE=DIR -DWORKER=FILE -P web_offline.cmake")
endif()
set(worker_name service-worker.js)
set(page_name index.html)
get_filename_component(SITE "${SITE}" ABSOLUTE)

file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${SITE}" "${SITE}/*")
list(SORT found)
set(listed)
foreach(path IN LISTS found)
  if(path STREQUAL worker_name OR path MATCHES "(^|/)\\." OR path MATCHES "\\.tmp(-[0-9]+)?(/|$)"
     OR path MATCHES "\\.(br|gz)$")
    continue()
  endif()
  if(path MATCHES "[\"\\\\\n]")
    message(FATAL_ERROR "${SITE}/${path}: a file name the offline list cannot hold")
  endif()
  list(APPEND listed "${path}")
endforeach()
if(NOT listed)
  message(FATAL_ERROR "${SITE}: no file to keep offline")
endif()

# The assets' version, and the page made to ask for them by it.
set(assets)
foreach(path IN LISTS listed)
  if(NOT path STREQUAL page_name)
    file(SHA256 "${SITE}/${path}" digest)
    string(APPEND assets "${path}\n${digest}\n")
  endif()
endforeach()
string(SHA256 assets "${assets}")
string(SUBSTRING "${assets}" 0 16 HADITH_ASSETS_VERSION)
if(EXISTS "${SITE}/${page_name}")
  file(READ "${SITE}/${page_name}" page)
  string(REGEX REPLACE "((src|href)=\"[^\"?:]+\\.(js|wasm|txt|bundle))(\\?v=[0-9a-f]*)?\"" "\\1?v=${HADITH_ASSETS_VERSION}\""
         versioned "${page}")
  string(REGEX REPLACE "<meta name=\"hadith-version\" content=\"[0-9a-f]*\">"
         "<meta name=\"hadith-version\" content=\"${HADITH_ASSETS_VERSION}\">" versioned "${versioned}")
  if(NOT versioned STREQUAL page)
    file(WRITE "${SITE}/${page_name}.tmp" "${versioned}")
    file(RENAME "${SITE}/${page_name}.tmp" "${SITE}/${page_name}")
  endif()
endif()

file(READ "${WORKER}" source)
set(digests "${source}")
set(entries)
foreach(path IN LISTS listed)
  file(SHA256 "${SITE}/${path}" digest)
  file(SIZE "${SITE}/${path}" bytes)
  string(SUBSTRING "${digest}" 0 16 short)
  string(APPEND digests "${path}\n${digest}\n")
  list(APPEND entries "\n  [\"${path}\", ${bytes}, \"${short}\"]")
endforeach()
string(SHA256 whole "${digests}")
string(SUBSTRING "${whole}" 0 16 HADITH_OFFLINE_VERSION)
list(JOIN entries "," HADITH_OFFLINE_FILES)
string(APPEND HADITH_OFFLINE_FILES "\n")
configure_file("${WORKER}" "${SITE}/${worker_name}.tmp" @ONLY)
file(RENAME "${SITE}/${worker_name}.tmp" "${SITE}/${worker_name}")
list(LENGTH entries count)
message(STATUS "offline copy: ${count} files, version ${HADITH_OFFLINE_VERSION}")

# The compressed copies: made again when older than their file; one whose
# file is gone is removed.
set(compressible "\\.(html|js|wasm|txt|layout|json|webmanifest|bundle|svg|css)$")
find_program(BROTLI brotli)
find_program(GZIP gzip)
foreach(copy IN LISTS found)
  if(copy MATCHES "^(.*)\\.(br|gz)$" AND NOT EXISTS "${SITE}/${CMAKE_MATCH_1}")
    file(REMOVE "${SITE}/${copy}")
  endif()
endforeach()
foreach(path IN LISTS listed worker_name)
  if(NOT path MATCHES "${compressible}" OR path MATCHES "^pack/images/")
    continue()
  endif()
  set(file "${SITE}/${path}")
  if(BROTLI AND (NOT EXISTS "${file}.br" OR "${file}" IS_NEWER_THAN "${file}.br"))
    execute_process(COMMAND "${BROTLI}" -f -q 11 -o "${file}.br" "${file}" RESULT_VARIABLE failed)
    if(failed)
      file(REMOVE "${file}.br")
    endif()
  endif()
  if(GZIP AND (NOT EXISTS "${file}.gz" OR "${file}" IS_NEWER_THAN "${file}.gz"))
    execute_process(COMMAND "${GZIP}" -9 -n -c "${file}" OUTPUT_FILE "${file}.gz" RESULT_VARIABLE failed)
    if(failed)
      file(REMOVE "${file}.gz")
    endif()
  endif()
endforeach()
if(NOT BROTLI)
  message(STATUS "no brotli: the site's files have no .br copies (Debian's brotli makes them)")
endif()
