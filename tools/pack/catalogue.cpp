// Records, title rules, overlays.txt and layout files of a built pack.
#include "catalogue.h"

#include <cmath>
#include <sstream>

#include "content/rules.h"
#include "content/pack_catalogue.h"

namespace pack {

// Adding rate - 1 before the integer division rounds up: at a rate of 8000, 8000 frames give 1 and
// 8001 give 2. A rate of zero or less gives 0 instead of a division by zero.
int whole_seconds(long long frames, int rate) {
    return rate > 0 ? static_cast<int>((frames + rate - 1) / rate) : 0;
}

content::HadithRecord make_record(int hadith, int arabic_parts, int english_parts, long long frames, int rate,
                                  int segments, content::TitleForm form) {
    content::HadithRecord r;
    r.number = hadith;
    r.arabic_parts = content::page_part_names(hadith, arabic_parts, "ar");
    r.english_parts = content::page_part_names(hadith, english_parts, "en");
    r.seconds = whole_seconds(frames, rate);
    r.segments = segments;
    r.title_form = form;
    return r;
}

void check_title(const std::string& title, content::TitleForm form, const std::string& file, int line,
                 Problems& problems) {
    std::vector<std::string> parts;
    std::string part;
    // The extra '#' flushes the last line through the same branch as the others: "A#B" gives two
    // parts, and an empty title gives one empty part, which is reported below.
    for (char c : title + "#") {
        if (c == '#') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (parts.size() > 2) {
        problems.push_back({file, line, "a title has one or two lines: more than one '#'"});
        return;
    }
    const std::size_t max = form == content::TitleForm::two_lines_small ? content::small_title_line_max : content::title_line_max;
    for (const std::string& p : parts) {
        if (p.empty()) {
            problems.push_back({file, line, "a line of the title is empty"});
        } else if (utf8_length(p) > max) {
            problems.push_back({file, line, "a title line of " + std::to_string(utf8_length(p)) + " characters, at most " +
                                                std::to_string(max) + " fit" +
                                                (form == content::TitleForm::two_lines_small ? " in the small font" : "")});
        }
    }
}

std::string overlays_text(const std::vector<HadithResult>& results) {
    std::string out;
    for (const HadithResult& h : results) {
        const content::HadithRecord& r = h.record;
        // With a single Arabic part there is no choice of part to record, so such a hadith adds no
        // lines.
        if (r.arabic_parts.size() < 2) continue;
        for (std::size_t k = 0; k < h.overlay_parts.size(); ++k) {
            // Each entry indexes arabic_parts directly, so it must be 0-based and below that
            // list's size.
            const auto part = static_cast<std::size_t>(h.overlay_parts[k]);
            // The hundreds carry the hadith and the rest the segment counted from 1: the third
            // segment (k = 2) of hadith 7 is 703.
            out += content::segment_overlay(r.number * 100 + static_cast<int>(k) + 1) + " " + r.arabic_parts[part] + "\n";
        }
    }
    return out;
}

std::string layout_text(const std::string& screen, const scene::Layout& layout) {
    std::string text = "# " + screen + " screen: one element per line, kind x y, in creation order\n";
    for (const scene::LayoutEntry& e : layout.entries) {
        std::ostringstream line;
        // A new stream takes the global locale, which could put separators into the numbers; the
        // classic one keeps the file the same everywhere.
        line.imbue(std::locale::classic());
        line << e.kind << " " << e.x << " " << e.y << "\n";
        text += line.str();
    }
    return text;
}

}  // namespace pack
