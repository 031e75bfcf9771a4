// Fuzzes the reader of an edition source's edition.ini.
#include <string>

#include "fuzz_target.h"
#include "source_text.h"

namespace {

// Turns arbitrary bytes into a text, reads it as INI and tests the result: first the sections with
// their keys and values, then the reported problems. The first broken rule ends the check with its
// message, while problems that are themselves well formed are an accepted outcome.
std::string check_edition_ini(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    pack::Problems problems;
    const pack::IniSections ini = pack::read_ini(text, "edition.ini", problems);
    const int lines = fuzzing::line_count(text);
    for (const auto& [section, keys] : ini) {
        for (const auto& [key, value] : keys) {
            if (key.empty() || key.size() > 64) return "a key of no or too many characters";
            // Lines count from 1: "a\nb" allows 1 and 2. An empty text has 0 lines, so any value
            // read from it fails here.
            if (value.line < 1 || value.line > lines) return "a value on a line the text does not have";
            if (value.value.find_first_of("\r\n") != std::string::npos) return "a value holds a line break";
            std::vector<char32_t> cps;
            if (!pack::decode_utf8(value.value, cps)) return "a value is not UTF-8";
        }
    }
    for (const pack::Problem& p : problems) {
        if (p.line < 1 || p.line > lines) return "a problem on a line the text does not have";
        if (p.text().find('\n') != std::string::npos) return "a problem of more than one line";
    }
    return {};
}

}  // namespace

HADITH_FUZZ_TARGET(edition_ini, check_edition_ini)
