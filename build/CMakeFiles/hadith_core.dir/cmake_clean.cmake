file(REMOVE_RECURSE
  "CMakeFiles/hadith_core.dir/src/app/app.cpp.o"
  "CMakeFiles/hadith_core.dir/src/app/app.cpp.o.d"
  "CMakeFiles/hadith_core.dir/src/content/catalogue.cpp.o"
  "CMakeFiles/hadith_core.dir/src/content/catalogue.cpp.o.d"
  "CMakeFiles/hadith_core.dir/src/content/content_pack.cpp.o"
  "CMakeFiles/hadith_core.dir/src/content/content_pack.cpp.o.d"
  "CMakeFiles/hadith_core.dir/src/content/demo_pack.cpp.o"
  "CMakeFiles/hadith_core.dir/src/content/demo_pack.cpp.o.d"
  "CMakeFiles/hadith_core.dir/src/core/menu.cpp.o"
  "CMakeFiles/hadith_core.dir/src/core/menu.cpp.o.d"
  "CMakeFiles/hadith_core.dir/src/core/settings_store.cpp.o"
  "CMakeFiles/hadith_core.dir/src/core/settings_store.cpp.o.d"
  "CMakeFiles/hadith_core.dir/src/platform/headless/headless_renderer.cpp.o"
  "CMakeFiles/hadith_core.dir/src/platform/headless/headless_renderer.cpp.o.d"
  "CMakeFiles/hadith_core.dir/src/platform/headless/headless_sound.cpp.o"
  "CMakeFiles/hadith_core.dir/src/platform/headless/headless_sound.cpp.o.d"
  "CMakeFiles/hadith_core.dir/src/scene/element.cpp.o"
  "CMakeFiles/hadith_core.dir/src/scene/element.cpp.o.d"
  "CMakeFiles/hadith_core.dir/src/scene/scene.cpp.o"
  "CMakeFiles/hadith_core.dir/src/scene/scene.cpp.o.d"
  "libhadith_core.a"
  "libhadith_core.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/hadith_core.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
