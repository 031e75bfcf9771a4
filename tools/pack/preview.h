// `hadith-pack preview OUT sheet.png`: a contact sheet of every page of a
// pack, each segment overlay outlined and numbered where it lies, so an
// editor sees at a glance that every box sits on its words.
#pragma once

#include <filesystem>
#include <ostream>

namespace pack {

// 0 when the sheet was written; problems go to `report`.
int preview_pack(const std::filesystem::path& pack, const std::filesystem::path& sheet, std::ostream& report);

}  // namespace pack
