# cmake -DFOLDER=DIR -DRECORD=NAME -P forget_compressed_copies.cmake: removes
# the compressed copies (FILE.br, FILE.gz) that tools/web_offline.cmake made
# beside each file the record NAME in DIR lists, before the tool that wrote
# DIR replaces it whole: they are the build's own, and the tool, which keeps
# anything it did not write, would refuse them. Nothing else is touched.
set(record "${FOLDER}/${RECORD}")
if(NOT EXISTS "${record}" OR IS_DIRECTORY "${record}")
  return()
endif()
file(READ "${record}" text)
string(JSON count ERROR_VARIABLE bad LENGTH "${text}" files)
if(bad OR count EQUAL 0)
  return()
endif()
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON file ERROR_VARIABLE bad GET "${text}" files ${i})
  if(bad OR file MATCHES "(^|/)\\.\\.(/|$)")
    continue()
  endif()
  foreach(suffix .br .gz)
    if(EXISTS "${FOLDER}/${file}${suffix}" AND NOT IS_SYMLINK "${FOLDER}/${file}${suffix}")
      file(REMOVE "${FOLDER}/${file}${suffix}")
    endif()
  endforeach()
endforeach()
