// The demo edition's source, generated: placeholder Arabic and English text
// sized to the built-in catalogue's page parts, a tone recitation of exactly
// S seconds per hadith with a label track of K segments, the demo's titles,
// and an edition.ini that lists every key with its value.
#pragma once

#include <filesystem>
#include <ostream>

namespace pack {

// The record, in the folder, of every file this writer wrote there with its
// digest: a folder with it is a demo edition's source it may write again,
// as long as each file is as it wrote it and nothing else was put there.
constexpr const char* demo_edition_record = ".demo-edition";

// Writes the source into `dir` (made afresh, swapped in whole; a link or a
// trailing '/' leads to the folder written), a new name, an empty folder or
// its own untouched source; false on an error said to `report`, or, naming
// them, when `dir` holds a file the user changed or anything the writer did
// not write.
bool write_demo_edition(const std::filesystem::path& dir, std::ostream& report);

}  // namespace pack
