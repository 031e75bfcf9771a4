# cmake -DFOLDER=DIR -DHOLDS=FILE -DRECORD=NAME -P forget_unrecorded_folder.cmake:
# removes DIR, a folder of the build's own that a tool replaces whole, when
# it holds FILE but no record NAME of what the tool wrote there, or an empty
# one, as build folders made before the tool kept that record do (the demo
# pack before hadith-pack built it, the demo edition's source before its
# record listed each file, the site's pack before hadith-web-pack kept one).
# The tool itself never replaces such a folder.
if(NOT IS_DIRECTORY "${FOLDER}" OR NOT EXISTS "${FOLDER}/${HOLDS}")
  return()
endif()
set(record "${FOLDER}/${RECORD}")
set(empty FALSE)
if(EXISTS "${record}" AND NOT IS_DIRECTORY "${record}")
  file(SIZE "${record}" bytes)
  if(bytes EQUAL 0)
    set(empty TRUE)
  endif()
endif()
if(NOT EXISTS "${record}" OR empty)
  message(STATUS "Removing ${FOLDER}, made before its tool kept ${RECORD}: it is made again")
  file(REMOVE_RECURSE "${FOLDER}")
endif()
