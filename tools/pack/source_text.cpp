// Readers of the edition source's text formats.
#include "source_text.h"

#include <cstdio>
#include <optional>

#include "base/number.h"
#include "base/utf8.h"

namespace pack {

namespace {

// Splits text into lines: "\n", "\r\n" and a last line without its end.
// A UTF-8 byte-order mark at the start is dropped.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    // On a text shorter than three bytes compare looks at what there is and finds no match, so no
    // length test is needed.
    std::size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // A final '\n' ends its line without starting another: "a\n" is one line, "a\n\n" two. Blank
    // lines are kept, so index i is line i + 1 of the file, on which the readers' line numbers
    // rest.
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

// '\n' is left out because split_lines has already cut there.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string trim(const std::string& s) {
    // On nothing but spaces `a` runs up to `b`, and the result is empty.
    std::size_t a = 0, b = s.size();
    while (a < b && is_space(s[a])) ++a;
    while (b > a && is_space(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// Upper case is refused, not folded, so "Title" is no valid key while "title" is.
bool valid_name(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (char c : s) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.')) return false;
    }
    return true;
}

// A line must be UTF-8 without NUL or other control characters but the tab.
bool usable_text(const std::string& line, std::string& why) {
    std::vector<char32_t> cps;
    if (!decode_utf8(line, cps)) {
        why = "is not UTF-8 text";
        return false;
    }
    for (char32_t c : cps) {
        if ((c < 0x20 && c != '\t') || c == 0x7f) {
            why = "holds the control character " + base::code_point_name(c);
            return false;
        }
    }
    return true;
}

// Seconds as the editor writes them: digits, then '.' or ',' and more digits.
// Exponents, signs and anything else are refused; so are absurd values.
bool parse_seconds(const std::string& s, double& out) {
    // A digit must come first, which turns away ".5", "-1" and words such as "inf" before the
    // number is parsed.
    if (s.empty() || s.size() > 24 || s[0] < '0' || s[0] > '9') return false;
    std::string word = s;
    const std::size_t mark = word.find_first_not_of("0123456789");
    if (mark != std::string::npos) {
        if (word[mark] != '.' && word[mark] != ',') return false;
        if (word.find_first_not_of("0123456789", mark + 1) != std::string::npos) return false;
        // The comma is a decimal mark, never a thousands mark: "12,5" is 12.5 and "1,234" is
        // 1.234.
        word[mark] = '.';
    }
    // Over 115 days: no recording.
    const std::optional<double> v = base::parse_number(word, 0.0, 1e7);
    // The upper end is refused as well, so an accepted value is below 1e7.
    if (!v || *v >= 1e7) return false;
    out = *v;
    return true;
}

std::string seconds_text(double s) {
    char buf[32];
    // Six significant digits: 12.5 gives "12.5 s" and 1234.5678 gives "1234.57 s".
    std::snprintf(buf, sizeof buf, "%.6g s", s);
    return buf;
}

}  // namespace

// A line of 0 stands for a problem of the file as a whole, and the number is then left out.
std::string Problem::text() const {
    return line > 0 ? file + ":" + std::to_string(line) + ": " + what : file + ": " + what;
}

// Reading goes on after a problem, so one run reports them all; a refused line adds no key. Keys
// before the first header go into the section named "". A header alone makes no entry, and a
// section opened twice gathers the keys of both places.
IniSections read_ini(const std::string& text, const std::string& file, Problems& problems) {
    IniSections sections;
    std::string section;
    const std::vector<std::string> lines = split_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        const std::string line = trim(lines[i]);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        std::string why;
        if (!usable_text(line, why)) {
            problems.push_back({file, number, "the line " + why});
            continue;
        }
        if (line[0] == '[') {
            const std::size_t close = line.find(']');
            // A missing ']' leaves the name empty, which valid_name refuses, so it shares the
            // message of a bad name. "[a] # note" passes and "[a] b" does not.
            const std::string name = close == std::string::npos ? "" : trim(line.substr(1, close - 1));
            const std::string rest = close == std::string::npos ? "" : trim(line.substr(close + 1));
            if (!valid_name(name) || !(rest.empty() || rest[0] == '#' || rest[0] == ';')) {
                // valid_name never accepts "\x01", so the mark cannot clash with a real section.
                // It holds until the next good header.
                problems.push_back({file, number, "is not a section header '[name]'"});
                // The keys that follow would land in the wrong section.
                section = "\x01";
                continue;
            }
            section = name;
            continue;
        }
        // The first '=' divides the line: "a = b = c" sets "a" to "b = c". Without one the key is
        // empty and refused, so `eq` is a real position further down.
        const std::size_t eq = line.find('=');
        const std::string key = eq == std::string::npos ? "" : trim(line.substr(0, eq));
        if (!valid_name(key)) {
            problems.push_back({file, number, "is not 'key = value'"});
            continue;
        }
        // Tested after the key, so malformed lines under a bad header are still reported.
        if (section == "\x01") continue;
        auto& keys = sections[section];
        auto found = keys.find(key);
        if (found != keys.end()) {
            // The first setting stands, and the later value is dropped.
            problems.push_back({file, number,
                                "'" + key + "' is set again (first on line " + std::to_string(found->second.line) + ")"});
            continue;
        }
        // A '#' after the value is part of it: "a = 1 # x" keeps "1 # x".
        keys[key] = {trim(line.substr(eq + 1)), number};
    }
    return sections;
}

// The labels kept are in order, have a length above zero and do not overlap. A refused label is
// not kept, so the next one is measured against the last good one.
std::vector<Label> read_labels(const std::string& text, const std::string& file, Problems& problems) {
    std::vector<Label> labels;
    const std::vector<std::string> lines = split_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        // The line is not trimmed as a whole: a leading tab means an empty start field, and
        // trimming would shift the fields.
        const std::string& line = lines[i];
        if (trim(line).empty()) continue;
        // The editor writes a label's frequency range on a line of its own.
        if (line[0] == '\\') continue;
        std::string why;
        if (!usable_text(line, why)) {
            problems.push_back({file, number, "the line " + why});
            continue;
        }
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        Label l;
        l.line = number;
        const std::string start = trim(line.substr(0, tab1));
        // For "1.0<TAB>2.5<TAB>hi" the tabs are at 3 and 7, so three characters from 4 give "2.5".
        // Without a second tab the count is huge and substr stops at the line's end; the label's
        // text is then empty.
        const std::string end = tab1 == std::string::npos ? "" : trim(line.substr(tab1 + 1, tab2 - tab1 - 1));
        if (tab1 == std::string::npos || !parse_seconds(start, l.start) || !parse_seconds(end, l.end)) {
            problems.push_back({file, number, "is not 'start<TAB>end<TAB>label' in seconds"});
            continue;
        }
        l.text = tab2 == std::string::npos ? "" : trim(line.substr(tab2 + 1));
        if (l.end < l.start) {
            problems.push_back({file, number, "the label ends (" + seconds_text(l.end) + ") before it starts (" +
                                                  seconds_text(l.start) + ")"});
            continue;
        }
        if (l.end == l.start) {
            problems.push_back({file, number, "the label has no length (starts and ends at " + seconds_text(l.start) + ")"});
            continue;
        }
        if (!labels.empty()) {
            const Label& before = labels.back();
            // Order is tested before overlap, because a label that starts before the previous
            // start also starts before its end and would get the less apt message.
            if (l.start < before.start) {
                problems.push_back({file, number, "the label starts (" + seconds_text(l.start) +
                                                      ") before the one on line " + std::to_string(before.line) +
                                                      ": labels must be in order"});
                continue;
            }
            // Labels may touch: one from 0 to 2 followed by one from 2 to 4 passes.
            if (l.start < before.end) {
                problems.push_back({file, number, "the label starts (" + seconds_text(l.start) +
                                                      ") before the one on line " + std::to_string(before.line) +
                                                      " ends (" + seconds_text(before.end) + "): labels overlap"});
                continue;
            }
        }
        labels.push_back(std::move(l));
    }
    return labels;
}

std::vector<Paragraph> read_paragraphs(const std::string& text, const std::string& file, Problems& problems) {
    std::vector<Paragraph> paragraphs;
    bool open = false;
    const std::vector<std::string> lines = split_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        const std::string line = trim(lines[i]);
        if (line.empty()) {
            open = false;
            continue;
        }
        std::string why;
        if (!usable_text(line, why)) {
            problems.push_back({file, number, "the line " + why});
            // `open` is left alone, so a refused line drops out and the paragraph carries on
            // around it.
            continue;
        }
        std::string words;
        // Going byte by byte is sound in UTF-8, where every byte of a longer sequence is 0x80 or
        // above and cannot be a tab.
        for (char c : line) words += c == '\t' ? ' ' : c;
        if (open) {
            paragraphs.back().text += " " + words;
        } else {
            paragraphs.push_back({words, number});
            open = true;
        }
    }
    return paragraphs;
}

std::vector<std::string> read_lines(const std::string& text, const std::string& file, std::size_t count,
                                    Problems& problems) {
    // The result has `count` entries whatever the file holds, and entry i is line i + 1. A blank,
    // refused or absent line stays an empty string, so the lines after it keep their places.
    std::vector<std::string> out(count);
    const std::vector<std::string> lines = split_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        // Blank lines past the end are let through; the first one with text is reported and ends
        // the reading.
        if (i >= count) {
            if (!trim(lines[i]).empty()) {
                problems.push_back({file, number, "is past the last of the " + std::to_string(count) + " lines"});
                break;
            }
            continue;
        }
        std::string why;
        if (!usable_text(lines[i], why)) {
            problems.push_back({file, number, "the line " + why});
            continue;
        }
        out[i] = trim(lines[i]);
    }
    return out;
}

// On failure `out` holds the code points decoded before the bad byte.
bool decode_utf8(const std::string& text, std::vector<char32_t>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        // The lead byte gives the length and the first bits. 0x80 to 0xBF can only continue a
        // sequence, 0xC0 and 0xC1 could only start an overlong one, and leads above 0xF4 exceed
        // U+10FFFF, so all these are refused.
        if (b < 0x80) {
            c = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            extra = 1, c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2, c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3, c = b & 0x07;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(extra) >= text.size() && extra > 0) return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char n = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) return false;
            // Each further byte adds six bits: for C3 A9, 3 shifted by six with 0x29 added is
            // 0xE9.
            c = (c << 6) | (n & 0x3F);
        }
        // Two-byte sequences need no test here, as the lowest lead allowed, 0xC2, already starts
        // at U+0080.
        const bool overlong = (extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000);
        // The lead 0xF4 can still pass U+10FFFF, and three bytes can spell a surrogate, so the
        // finished value is checked.
        if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// The reverse of decode_utf8 for one code point: U+00E9 gives C3 A9. The value is not checked, so
// the caller must pass neither a surrogate nor anything above U+10FFFF.
std::string encode_utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

std::size_t utf8_length(const std::string& text) {
    std::size_t n = 0;
    // Counts the bytes that do not continue a sequence, one for each code point of valid UTF-8. A
    // combining mark counts by itself, so this is not the number of letters seen.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace pack
