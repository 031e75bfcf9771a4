// The catalogue a pack may carry as data (catalogue.json): the writer the
// pack builder uses, and the reader that refuses anything outside the app's
// rules with one line naming the record and the field.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "content/catalogue.h"

namespace content {

constexpr const char* pack_catalogue_file = "catalogue.json";
constexpr int pack_catalogue_format = 1;
// The rules every record keeps: a page in at most three parts, at most 99
// segments (so segment ids of two hadith never meet), a recitation of at
// least a second and at most a day (its end countdown in frames fits an int).
constexpr int max_page_parts = 3;
constexpr int max_segments = 99;
constexpr int max_recitation_seconds = 86400;
// A catalogue file is a few kilobytes; anything over this is no catalogue.
constexpr std::size_t max_pack_catalogue_bytes = 64 * 1024;

// "one_line", "two_lines", "two_lines_small".
std::string title_form_name(TitleForm form);

// The records as catalogue.json text, one record a line.
std::string write_pack_catalogue(const std::vector<HadithRecord>& records);

// The 42 records of catalogue.json text, hadith 1 to 42 in order, or nothing,
// with `error` set to one line saying what is wrong and where.
std::optional<std::vector<HadithRecord>> read_pack_catalogue(const std::string& text, std::string& error);

}  // namespace content
