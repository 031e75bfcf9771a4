// The pack's own catalogue and the small text files beside it: the title
// rules, the records a build measures, overlays.txt and the layout files.
#pragma once

#include <string>
#include <vector>

#include "content/catalogue.h"
#include "scene/layout.h"
#include "source_text.h"

namespace pack {

// What a build found out about one hadith.
struct HadithResult {
    content::HadithRecord record;
    std::vector<int> overlay_parts;  // the Arabic part (0-based) each segment's overlay lies on
};

// The record of a hadith: page parts by the naming scheme, S, K and title form.
content::HadithRecord make_record(int hadith, int arabic_parts, int english_parts, long long frames, int rate,
                                  int segments, content::TitleForm form);

// S: the recording's length rounded up to whole seconds.
int whole_seconds(long long frames, int rate);

// Problems of a title against its form's rules (lines, characters per line).
void check_title(const std::string& title, content::TitleForm form, const std::string& file, int line,
                 Problems& problems);

// overlays.txt: for each page in parts, the part each overlay lies on.
std::string overlays_text(const std::vector<HadithResult>& results);

// A screen's layout file: "kind x y" per line, in creation order.
std::string layout_text(const std::string& screen, const scene::Layout& layout);

}  // namespace pack
