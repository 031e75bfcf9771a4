// The fixed record of the 42 hadith and the names that follow from it.
#pragma once

#include <string>
#include <vector>

namespace content {

constexpr int hadith_count = 42;
constexpr int first_hadith = 1;
constexpr int last_hadith = 42;

enum class TitleForm { one_line, two_lines, two_lines_small };

// Segment ids: segment k (from 1) of hadith N is N x 100 + k; N x 100 itself
// names no segment and is `playing` before the first segment is stepped to.
constexpr int segment_id(int hadith, int k) { return hadith * 100 + k; }
constexpr int before_first_segment(int hadith) { return segment_id(hadith, 0); }
constexpr int hadith_of_segment_id(int id) { return id / 100; }
constexpr int index_of_segment_id(int id) { return id % 100; }

// A segment overlay that the built-in content treats apart from the rest.
struct OverlayRule {
    int segment_id = 0;
    // Its creation empties the texture cache before it is first drawn.
    bool releases_textures = false;
    // The Arabic part (index into arabic_parts) whose y it takes every frame;
    // -1: it stays where it was created.
    int follows_part = -1;
};

struct HadithRecord {
    int number = 0;
    std::vector<std::string> arabic_parts;   // top to bottom
    std::vector<std::string> english_parts;  // top to bottom
    int seconds = 0;                          // S: length of the full recitation
    int segments = 0;                         // K: number of recitation segments
    TitleForm title_form = TitleForm::one_line;

    // Exceptions that belong to the built-in content; a pack's own catalogue has none.
    // Creating the Arabic first part empties the texture cache.
    bool arrival_releases_textures = false;
    // > 0: a scrolled English page ends this far above the bottom edge instead
    // of at the top of the base bar.
    int english_end_margin = 0;
    // Overlays with a fixed part to follow or a texture release; the other
    // overlays of a page in parts follow the part the pack's overlays.txt names.
    std::vector<OverlayRule> overlay_rules;

    // The rule of a segment overlay, or nullptr when it has none.
    const OverlayRule* overlay_rule(int segment_id) const;
};

class Catalogue {
public:
    // The built-in table of the 42 hadith.
    Catalogue();
    // A content pack's own catalogue: the 42 records as the pack holds them,
    // with no exceptions of the built-in content.
    explicit Catalogue(std::vector<HadithRecord> records);

    // True when the records come from a content pack, not the built-in table.
    bool from_pack() const { return from_pack_; }

    static bool valid(int hadith) { return hadith >= first_hadith && hadith <= last_hadith; }

    // nullptr for a number outside 1 to 42 (0 = no hadith shown).
    const HadithRecord* find(int hadith) const;
    const std::vector<HadithRecord>& all() const { return records_; }

    // End countdown in frames: (S + 1) x frame rate; 0 for no hadith.
    int end_countdown_frames(int hadith, int frame_rate) const;
    const std::string& arabic_first_part(int hadith) const;
    const std::string& english_first_part(int hadith) const;
    // 0 when the name is not an Arabic first part.
    int hadith_of_arabic_first_part(const std::string& kind) const;
    int hadith_of_english_first_part(const std::string& kind) const;
    bool is_multi_part_arabic(int hadith) const;
    bool is_multi_part_english(int hadith) const;
    // The first parts of every page in parts, English and Arabic.
    std::vector<std::string> multi_part_first_parts() const;

    int first_segment_id(int hadith) const { return segment_id(hadith, 1); }
    int last_segment_id(int hadith) const;
    // Hadith number of a segment id, or 0 when the id names no segment.
    int hadith_of_segment(int segment_id) const;

private:
    const HadithRecord* page_owner(const std::string& kind) const;

    std::vector<HadithRecord> records_;
    bool from_pack_ = false;
};

// Naming scheme.
std::string two_digits(int n);
// The page elements of hadith N's page of `parts` parts in `language` ("ar"
// or "en"), top to bottom: hadithNN_ar for one part, hadithNN_pg1_ar ... for more.
std::vector<std::string> page_part_names(int hadith, int parts, const std::string& language);
std::string list_button(int hadith);            // btn_hadith07
std::string segment_overlay(int segment_id);    // highlight701
// The list button's hadith number, or 0 for any other name.
int hadith_of_list_button(const std::string& kind);
// The segment id of an overlay name, or 0 for any other name (the bar `highlight` included).
int segment_of_overlay(const std::string& kind);
// Favourite keys of the settings file: fav1 ... fav42.
std::string favourite_key(int hadith);

}  // namespace content
