# The browser build compiles against Emscripten's own system headers; the two
# header-only libraries the core uses come from the build machine's Debian
# packages, seen through a folder that holds only them.
set(HADITH_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${HADITH_HOST_HEADERS})
foreach(header /usr/include/SimpleIni.h /usr/include/nlohmann)
  if(NOT EXISTS ${header})
    message(FATAL_ERROR "${header} is missing: install libsimpleini-dev and nlohmann-json3-dev")
  endif()
  get_filename_component(name ${header} NAME)
  file(CREATE_LINK ${header} ${HADITH_HOST_HEADERS}/${name} SYMBOLIC)
endforeach()
set(SIMPLEINI_INCLUDE_DIR ${HADITH_HOST_HEADERS})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${HADITH_HOST_HEADERS})

# A catch block is kept (a bad catalogue.json falls back to the built-in
# table instead of ending the app); Emscripten drops them by default. The
# exceptions are WebAssembly's own: -fexceptions would route every call that
# may throw through JavaScript, which made the app's work in the browser
# up to half as long again (bench/README.md). The page tells a browser
# without them so (page.js).
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
