/*
 * Builds one record per hadith from a compact table, or takes over a pack's records, and answers
 * questions by hadith number, page name or segment id. Records are found by position, hadith N at
 * index N - 1, so they must be complete and in number order. Queries about one hadith go through
 * find(), and its nullptr becomes 0, false or an empty name. Names are built and parsed with the
 * same prefixes, so a change to one changes both directions.
 */
#include "content/catalogue.h"

#include <cstdio>

#include "base/number.h"

namespace content {

namespace {

// One line of the built-in table; it holds only part counts, from which the constructor makes the
// part names.
struct Row {
    int n;
    int arabic_parts;   // 1 or 2
    int english_parts;  // 1, 2 or 3
    int seconds;
    int segments;
    TitleForm title;
};

constexpr TitleForm one = TitleForm::one_line;
constexpr TitleForm two = TitleForm::two_lines;
constexpr TitleForm small = TitleForm::two_lines_small;

// N, Arabic parts, English parts, S, K, title form.
constexpr Row rows[hadith_count] = {
    {1, 1, 1, 47, 6, one},    {2, 2, 3, 213, 14, one},  {3, 1, 1, 43, 4, one},
    {4, 1, 2, 109, 8, one},   {5, 1, 1, 37, 4, one},    {6, 1, 1, 88, 6, one},
    {7, 1, 1, 32, 3, one},    {8, 1, 1, 52, 4, one},    {9, 1, 1, 41, 4, one},
    {10, 1, 1, 87, 7, two},   {11, 1, 1, 39, 3, one},   {12, 1, 1, 22, 3, one},
    {13, 1, 1, 27, 3, two},   {14, 1, 1, 31, 4, one},   {15, 1, 1, 40, 4, one},
    {16, 1, 1, 24, 3, one},   {17, 1, 1, 32, 5, one},   {18, 1, 1, 41, 3, one},
    {19, 1, 2, 113, 10, one}, {20, 1, 1, 28, 3, one},   {21, 1, 1, 31, 4, one},
    {22, 1, 1, 43, 3, one},   {23, 1, 1, 66, 6, one},   {24, 2, 2, 218, 14, one},
    {25, 1, 2, 94, 10, one},  {26, 1, 1, 53, 6, one},   {27, 1, 1, 82, 8, one},
    {28, 1, 1, 86, 8, one},   {29, 2, 2, 166, 13, one}, {30, 1, 1, 52, 6, one},
    {31, 1, 1, 53, 4, one},   {32, 1, 1, 29, 3, one},   {33, 1, 1, 42, 4, small},
    {34, 1, 1, 32, 4, two},   {35, 1, 1, 70, 9, one},   {36, 1, 1, 100, 10, one},
    {37, 1, 1, 78, 7, one},   {38, 1, 1, 79, 8, one},   {39, 1, 1, 32, 3, small},
    {40, 1, 1, 50, 6, one},   {41, 1, 1, 35, 3, one},   {42, 1, 1, 66, 5, one},
};

// The naming scheme's prefixes: pages, list buttons, segment overlays.
constexpr const char* page_prefix = "hadith";
constexpr const char* list_button_prefix = "btn_hadith";
constexpr const char* overlay_prefix = "highlight";

// The first-part getters return references, so their answer for no hadith must outlive the call.
const std::string empty_name;

// The built-in content's exceptions. Hadith 22's first page empties the
// texture cache; hadith 4's English page ends 223 px above the bottom edge.
constexpr int hadith_releasing_textures = 22;
constexpr int hadith_with_english_margin = 4;
constexpr int english_margin_of_hadith_4 = 223;

// Overlays with fixed handlers: a texture release on creation, and the
// Arabic part (index) whose y they take every frame.
constexpr OverlayRule built_in_overlays[] = {
    {101, true, -1},  {201, false, 0},  {210, false, 1},  {2401, true, 0},  {2402, false, 0},
    {2410, false, 1}, {2901, true, 0},  {2902, false, 0}, {2912, false, 1},
};

// Parses the digits after a prefix; 0 unless the rest is all digits.
int number_after(const std::string& s, const char* prefix, std::size_t digits_exact) {
    const std::string p(prefix);
    // A bare prefix is refused here, so rest has at least one character when rest[0] is read
    // below.
    if (s.size() <= p.size() || s.compare(0, p.size(), p) != 0) return 0;
    const std::string rest = s.substr(p.size());
    // With digits_exact at 2, "07" passes and "7" does not. With 0, up to six digits pass but no
    // leading zero, so a number has one spelling: highlight701 counts, highlight0701 does not.
    if (digits_exact && rest.size() != digits_exact) return 0;
    if (rest.size() > 6 || (rest[0] == '0' && !digits_exact)) return 0;
    for (char c : rest) {
        if (c < '0' || c > '9') return 0;
    }
    return base::parse_number<int>(rest, 0, 999999).value_or(0);
}

}  // namespace

Catalogue::Catalogue() {
    records_.reserve(hadith_count);
    for (const Row& r : rows) {
        HadithRecord rec;
        rec.number = r.n;
        rec.arabic_parts = page_part_names(r.n, r.arabic_parts, "ar");
        rec.english_parts = page_part_names(r.n, r.english_parts, "en");
        rec.seconds = r.seconds;
        rec.segments = r.segments;
        rec.title_form = r.title;
        rec.arrival_releases_textures = r.n == hadith_releasing_textures;
        if (r.n == hadith_with_english_margin) rec.english_end_margin = english_margin_of_hadith_4;
        // A rule goes to the hadith its id divides down to: 2410 / 100 is 24, so hadith 24
        // collects 2401, 2402 and 2410.
        for (const OverlayRule& o : built_in_overlays) {
            if (hadith_of_segment_id(o.segment_id) == r.n) rec.overlay_rules.push_back(o);
        }
        records_.push_back(std::move(rec));
    }
}

// The caller must pass 42 records in number order, each with at least one part per language:
// find() indexes without looking at the size, and the first-part getters call front().
Catalogue::Catalogue(std::vector<HadithRecord> records) : records_(std::move(records)), from_pack_(true) {}

// The pointer leads into this record's own vector, so it lasts only while that vector is
// unchanged.
const OverlayRule* HadithRecord::overlay_rule(int segment_id) const {
    for (const OverlayRule& o : overlay_rules) {
        if (o.segment_id == segment_id) return &o;
    }
    return nullptr;
}

// The range test comes before the subtraction, since 0 would otherwise become a huge index.
const HadithRecord* Catalogue::find(int hadith) const {
    return valid(hadith) ? &records_[static_cast<std::size_t>(hadith - 1)] : nullptr;
}

// One second is added to the recitation: hadith 1, at 47 seconds and 60 frames a second, gives 48
// x 60 = 2880.
int Catalogue::end_countdown_frames(int hadith, int frame_rate) const {
    const HadithRecord* r = find(hadith);
    return r ? (r->seconds + 1) * frame_rate : 0;
}

const std::string& Catalogue::arabic_first_part(int hadith) const {
    const HadithRecord* r = find(hadith);
    return r ? r->arabic_parts.front() : empty_name;
}

const std::string& Catalogue::english_first_part(int hadith) const {
    const HadithRecord* r = find(hadith);
    return r ? r->english_parts.front() : empty_name;
}

// The hadith whose page a name (hadithNN_...) belongs to, by its two digits.
const HadithRecord* Catalogue::page_owner(const std::string& kind) const {
    // Prefix and two digits make 8 characters: hadith02_pg1_ar is cut to hadith02, which finds
    // record 2.
    const std::size_t stem = std::char_traits<char>::length(page_prefix) + 2;
    if (kind.size() <= stem) return nullptr;
    return find(number_after(kind.substr(0, stem), page_prefix, 2));
}

// The digits only pick the record; the whole name is then compared, so hadith02_pg2_ar finds
// hadith 2 but still gives 0.
int Catalogue::hadith_of_arabic_first_part(const std::string& kind) const {
    const HadithRecord* r = page_owner(kind);
    return r && r->arabic_parts.front() == kind ? r->number : 0;
}

int Catalogue::hadith_of_english_first_part(const std::string& kind) const {
    const HadithRecord* r = page_owner(kind);
    return r && r->english_parts.front() == kind ? r->number : 0;
}

bool Catalogue::is_multi_part_arabic(int hadith) const {
    const HadithRecord* r = find(hadith);
    return r && r->arabic_parts.size() > 1;
}

bool Catalogue::is_multi_part_english(int hadith) const {
    const HadithRecord* r = find(hadith);
    return r && r->english_parts.size() > 1;
}

// English names come first, then Arabic, each in record order; a hadith split in both languages,
// such as 2, appears twice.
std::vector<std::string> Catalogue::multi_part_first_parts() const {
    std::vector<std::string> out;
    for (const HadithRecord& r : records_) {
        if (r.english_parts.size() > 1) out.push_back(r.english_parts.front());
    }
    for (const HadithRecord& r : records_) {
        if (r.arabic_parts.size() > 1) out.push_back(r.arabic_parts.front());
    }
    return out;
}

int Catalogue::last_segment_id(int hadith) const {
    const HadithRecord* r = find(hadith);
    return r ? segment_id(hadith, r->segments) : 0;
}

// The index is held to the hadith's own count: hadith 7 has 3 segments, so 701 to 703 give 7,
// while 700 and 704 give 0.
int Catalogue::hadith_of_segment(int segment_id) const {
    const int n = hadith_of_segment_id(segment_id);
    const int k = index_of_segment_id(segment_id);
    const HadithRecord* r = find(n);
    return r && k >= 1 && k <= r->segments ? n : 0;
}

std::string two_digits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

std::vector<std::string> page_part_names(int hadith, int parts, const std::string& language) {
    const std::string stem = page_prefix + two_digits(hadith);
    if (parts == 1) return {stem + "_" + language};
    std::vector<std::string> names;
    // Parts count from 1; a count of 0 or less would leave the list empty, with no first part to
    // take.
    for (int k = 1; k <= parts; ++k) names.push_back(stem + "_pg" + std::to_string(k) + "_" + language);
    return names;
}

std::string list_button(int hadith) { return list_button_prefix + two_digits(hadith); }

std::string segment_overlay(int segment_id) { return overlay_prefix + std::to_string(segment_id); }

// Two digits can still lie outside the range: btn_hadith00 and btn_hadith43 both give 0.
int hadith_of_list_button(const std::string& kind) {
    const int n = number_after(kind, list_button_prefix, 2);
    return Catalogue::valid(n) ? n : 0;
}

// Only the spelling is tested, not whether the segment exists: highlight9999 gives 9999, and
// hadith_of_segment() tells whether an id is real.
int segment_of_overlay(const std::string& kind) {
    return number_after(kind, overlay_prefix, 0);
}

// The number is not padded, unlike in page and button names: hadith 7 is fav7.
std::string favourite_key(int hadith) { return "fav" + std::to_string(hadith); }

}  // namespace content
