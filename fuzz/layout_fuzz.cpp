// Fuzzes the parser of screen layout files.
#include <cmath>
#include <string>
#include <vector>

#include "content/content_pack.h"
#include "fuzz_target.h"

namespace {

// Parses arbitrary bytes as a screen layout and tests the entries, the list of rejected lines and
// the totals of both. A second parse without that list must then give the same number of entries.
bool valid_kind(const std::string& kind) {
    if (kind.empty() || kind.size() > 64) return false;
    for (char c : kind) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

std::string check_layout(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<int> bad;
    const scene::Layout layout = content::parse_layout(text, &bad);
    const int lines = fuzzing::line_count(text);
    for (const scene::LayoutEntry& e : layout.entries) {
        if (!valid_kind(e.kind)) return "entry with an unusable kind '" + e.kind + "'";
        // The finiteness tests must stay: NaN compares false with everything, so the range tests
        // alone would let it through. The limit itself is excluded, so 99999 passes and 100000
        // fails.
        if (!std::isfinite(e.x) || !std::isfinite(e.y) || std::fabs(e.x) >= 100000 || std::fabs(e.y) >= 100000) {
            return "entry " + e.kind + " has a position out of range";
        }
    }
    for (std::size_t i = 0; i < bad.size(); ++i) {
        if (bad[i] < 1 || bad[i] > lines) return "bad line number out of range";
        // Strictly increasing, so a line reported twice fails too.
        if (i > 0 && bad[i] <= bad[i - 1]) return "bad line numbers not increasing";
    }
    // A line may give one entry or one bad number, not both; lines giving neither leave the sum
    // below the count.
    if (static_cast<int>(layout.entries.size() + bad.size()) > lines) return "more results than lines";
    if (layout.entries.size() > content::max_layout_elements) return "more elements than a layout may place";
    // The same text parses the same way without the bad-line list.
    if (content::parse_layout(text).entries.size() != layout.entries.size()) return "parse depends on bad_lines";
    return {};
}

}  // namespace

HADITH_FUZZ_TARGET(layout, check_layout)
