# CMake generated Testfile for 
# Source directory: /work/main/tests
# Build directory: /work/main/build/tests
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/main/build/tests/unit_tests[1]_include.cmake")
add_test([=[no_sdl_outside_platform]=] "sh" "-c" "! grep -rlE '#include *[<\"]SDL' --include=*.h --include=*.cpp src | grep -vE '^src/(platform/sdl|app)/'")
set_tests_properties([=[no_sdl_outside_platform]=] PROPERTIES  WORKING_DIRECTORY "/work/main" _BACKTRACE_TRIPLES "/work/main/tests/CMakeLists.txt;17;add_test;/work/main/tests/CMakeLists.txt;0;")
