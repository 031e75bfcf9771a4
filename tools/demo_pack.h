// The demo content pack described as data: every image it holds with its size,
// the four screen layouts, the titles, and where each segment's words lie.
// hadith-pack takes the layouts and the interface pictures' sizes from it;
// tests build an in-memory pack from all of it, at these page sizes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "content/catalogue.h"
#include "content/content_pack.h"
#include "platform/geometry.h"
#include "scene/layout.h"

namespace tools {

// The demo edition's name, which its pack carries.
inline constexpr const char* demo_edition_name = "Demo edition (generated placeholder text and tones)";

// Where a segment's words lie: the page part and the block within it.
struct SegmentBlock {
    int segment_id = 0;
    std::string part;  // the Arabic page part the words are on
    int top = 0;       // in the part's own coordinates
    int height = 0;
};

struct DemoPack {
    std::map<std::string, platform::Size> images;
    std::map<std::string, scene::Layout> layouts;
    std::vector<std::string> titles;  // index 1 to 42
    std::vector<SegmentBlock> segments;
};

DemoPack describe_demo_pack(const content::Catalogue& catalogue);

// An in-memory pack with the demo pack's sizes, layouts and titles (no files).
content::ContentPack demo_pack_in_memory(const content::Catalogue& catalogue);

// The overlays file of a pack: "highlightNNNN PART" per line, naming the page
// part an overlay stays on while the page scrolls.
std::string overlay_parts_text(const DemoPack& pack, const content::Catalogue& catalogue);

}  // namespace tools
