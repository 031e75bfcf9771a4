// The demo edition's source, generated: placeholder Arabic and English text
// sized to the built-in catalogue's page parts, a tone recitation of exactly
// S seconds per hadith with a label track of K segments, the demo's titles,
// and an edition.ini that lists every key with its value.
#pragma once

#include <filesystem>
#include <ostream>

namespace pack {

// The empty file that marks a folder as a demo edition's source this writer
// made, and so one it may replace.
constexpr const char* demo_edition_mark = ".demo-edition";

// Writes the source into `dir` (made afresh, swapped in whole); false on an
// error said to `report`, or when `dir` is a folder of something else.
bool write_demo_edition(const std::filesystem::path& dir, std::ostream& report);

}  // namespace pack
