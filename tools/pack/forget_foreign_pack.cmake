# cmake -DPACK=DIR -P forget_foreign_pack.cmake: removes DIR when it holds a
# demo pack that hadith-pack did not make (no .hadith-pack record), as build
# folders made before the demo pack was an edition do; hadith-pack never
# replaces such a folder itself.
if(IS_DIRECTORY "${PACK}" AND EXISTS "${PACK}/layouts/menu.layout" AND NOT EXISTS "${PACK}/.hadith-pack")
  message(STATUS "Removing the old demo pack in ${PACK}: hadith-pack builds it now")
  file(REMOVE_RECURSE "${PACK}")
endif()
