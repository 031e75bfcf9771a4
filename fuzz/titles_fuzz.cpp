// Fuzzes the reader of the content pack's titles file.
#include <string>
#include <vector>

#include "content/content_pack.h"
#include "fuzz_target.h"

namespace {

std::string check_titles(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> titles = content::parse_titles(text);
    // The count holds for any text, even an empty one: index 0 stays blank, which leaves 1 to 42
    // for the titles.
    if (titles.size() != 43) return "not 43 entries";
    if (!titles[0].empty()) return "entry 0 is not empty";
    std::size_t total = 0;
    for (const std::string& t : titles) {
        if (t.find('\n') != std::string::npos) return "a title holds a line break";
        // Only a carriage return at the end fails; one in the middle of a title is let through.
        if (!t.empty() && t.back() == '\r') return "a title keeps its carriage return";
        total += t.size();
    }
    // Equal lengths pass, as for a single title without a line break.
    if (total > text.size()) return "titles longer than the text";
    return {};
}

}  // namespace

HADITH_FUZZ_TARGET(titles, check_titles)
