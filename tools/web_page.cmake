# cmake -DSOURCE=DIR -DSITE=DIR -P web_page.cmake
# Puts the page into the site: SOURCE/index.html as SITE/index.html, with its
# run of the page's own scripts (each a service of its own in SOURCE, named by
# a <script src="NAME.js" defer> tag) made one file, SITE/page-scripts.js, in
# the same order, and one tag for it in their place: a phone on a slow network
# then asks for one script where it asked for fifteen, each a request of its
# own (the browser's six connections to a site took three round trips for
# them). The scripts keep their own lines, each after a line naming its file;
# a copy of one that an older build put in the site is removed.
if(NOT EXISTS "${SOURCE}/index.html" OR NOT SITE)
  message(FATAL_ERROR "usage: cmake -DSOURCE=DIR -DSITE=DIR -P web_page.cmake")
endif()
set(bundle page-scripts.js)
file(READ "${SOURCE}/index.html" page)
string(REGEX MATCHALL "<script src=\"[a-z_]+\\.js\" defer></script>\n" tags "${page}")
set(joined "")
set(first "")
set(last "")
foreach(tag IN LISTS tags)
  string(REGEX REPLACE "<script src=\"([a-z_]+\\.js)\" defer></script>\n" "\\1" name "${tag}")
  if(NOT EXISTS "${SOURCE}/${name}")
    continue()
  endif()
  if(NOT first)
    set(first "${tag}")
  endif()
  set(last "${tag}")
  file(READ "${SOURCE}/${name}" script)
  string(APPEND joined "// ---- ${name}\n${script}")
  # A copy an older build put in the site on its own is the build's, and goes.
  file(REMOVE "${SITE}/${name}")
  string(REPLACE "${tag}" "" page "${page}")
endforeach()
if(NOT first)
  message(FATAL_ERROR "${SOURCE}/index.html: names none of the page's scripts")
endif()
# The tags taken out leave the one for the bundle where the first of them was:
# the page's scripts are one run of tags, so the order holds.
file(READ "${SOURCE}/index.html" original)
string(FIND "${original}" "${first}" first_at)
string(SUBSTRING "${original}" 0 ${first_at} head)
string(LENGTH "${head}" head_length)
string(SUBSTRING "${page}" 0 ${head_length} before)
string(SUBSTRING "${page}" ${head_length} -1 after)
set(page "${before}<script src=\"${bundle}\" defer></script>\n${after}")
file(MAKE_DIRECTORY "${SITE}")
foreach(out IN ITEMS "${bundle}" index.html)
  if(out STREQUAL bundle)
    file(WRITE "${SITE}/${out}.tmp" "${joined}")
  else()
    file(WRITE "${SITE}/${out}.tmp" "${page}")
  endif()
  file(RENAME "${SITE}/${out}.tmp" "${SITE}/${out}")
endforeach()
