// Readers of an edition source's text files: edition.ini, label tracks,
// paragraph texts and line lists. Each reports its problems with the file and
// line; none of them reads files or needs more than the standard library.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace pack {

// One problem of a source: "file:line: what", or "file: what" when no line applies.
struct Problem {
    std::string file;
    int line = 0;
    std::string what;
    std::string text() const;
};

using Problems = std::vector<Problem>;

// The largest text file a source may hold; anything longer is refused.
constexpr std::size_t max_text_file_bytes = 1 << 20;

// A value of an INI file with the line it was set on.
struct IniValue {
    std::string value;
    int line = 0;
};

// section -> key -> value; keys before any section header go to section "".
using IniSections = std::map<std::string, std::map<std::string, IniValue>>;

// Reads `[section]` headers, `key = value` lines, and comment lines starting
// with '#' or ';'. A value is the rest of its line, trimmed: '#' inside it is
// kept (colours are written #rrggbb). Unreadable lines and keys set twice are
// problems; the first value of a key set twice is kept.
IniSections read_ini(const std::string& text, const std::string& file, Problems& problems);

// One label of a label track: a span of the recording in seconds.
struct Label {
    double start = 0;
    double end = 0;
    std::string text;
    int line = 0;
};

// Reads a label track as the free audio editor exports it: "start<TAB>end<TAB>label"
// per line, seconds with '.' or ',' as the decimal mark; the label text may be
// empty. Lines that start with '\' carry a label's frequency range and are
// skipped. Ends before starts, overlaps and disorder are checked here too.
std::vector<Label> read_labels(const std::string& text, const std::string& file, Problems& problems);

// A paragraph of a text file: its lines joined by single spaces.
struct Paragraph {
    std::string text;
    int line = 0;  // its first line
};

// Reads UTF-8 text as paragraphs separated by blank lines.
std::vector<Paragraph> read_paragraphs(const std::string& text, const std::string& file, Problems& problems);

// Reads up to `count` lines (line N is entry N - 1); missing lines are empty,
// lines past `count` are a problem. Every line must be UTF-8.
std::vector<std::string> read_lines(const std::string& text, const std::string& file, std::size_t count,
                                    Problems& problems);

// The code points of UTF-8 text, or false when it is not UTF-8 (no overlong
// forms, surrogates or values past U+10FFFF).
bool decode_utf8(const std::string& text, std::vector<char32_t>& out);
std::string encode_utf8(char32_t c);
// Characters of UTF-8 text (code points), counting invalid bytes as one each.
std::size_t utf8_length(const std::string& text);

}  // namespace pack
