
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/src/app/app.cpp" "CMakeFiles/hadith_core.dir/src/app/app.cpp.o" "gcc" "CMakeFiles/hadith_core.dir/src/app/app.cpp.o.d"
  "/work/main/src/content/catalogue.cpp" "CMakeFiles/hadith_core.dir/src/content/catalogue.cpp.o" "gcc" "CMakeFiles/hadith_core.dir/src/content/catalogue.cpp.o.d"
  "/work/main/src/content/content_pack.cpp" "CMakeFiles/hadith_core.dir/src/content/content_pack.cpp.o" "gcc" "CMakeFiles/hadith_core.dir/src/content/content_pack.cpp.o.d"
  "/work/main/src/content/demo_pack.cpp" "CMakeFiles/hadith_core.dir/src/content/demo_pack.cpp.o" "gcc" "CMakeFiles/hadith_core.dir/src/content/demo_pack.cpp.o.d"
  "/work/main/src/core/menu.cpp" "CMakeFiles/hadith_core.dir/src/core/menu.cpp.o" "gcc" "CMakeFiles/hadith_core.dir/src/core/menu.cpp.o.d"
  "/work/main/src/core/settings_store.cpp" "CMakeFiles/hadith_core.dir/src/core/settings_store.cpp.o" "gcc" "CMakeFiles/hadith_core.dir/src/core/settings_store.cpp.o.d"
  "/work/main/src/platform/headless/headless_renderer.cpp" "CMakeFiles/hadith_core.dir/src/platform/headless/headless_renderer.cpp.o" "gcc" "CMakeFiles/hadith_core.dir/src/platform/headless/headless_renderer.cpp.o.d"
  "/work/main/src/platform/headless/headless_sound.cpp" "CMakeFiles/hadith_core.dir/src/platform/headless/headless_sound.cpp.o" "gcc" "CMakeFiles/hadith_core.dir/src/platform/headless/headless_sound.cpp.o.d"
  "/work/main/src/scene/element.cpp" "CMakeFiles/hadith_core.dir/src/scene/element.cpp.o" "gcc" "CMakeFiles/hadith_core.dir/src/scene/element.cpp.o.d"
  "/work/main/src/scene/scene.cpp" "CMakeFiles/hadith_core.dir/src/scene/scene.cpp.o" "gcc" "CMakeFiles/hadith_core.dir/src/scene/scene.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
