# Included from tests/CMakeLists.txt: adds the soak's targets when this folder is present.
add_subdirectory(${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_BINARY_DIR}/soak)
