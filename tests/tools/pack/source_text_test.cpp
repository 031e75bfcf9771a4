// The readers of an edition source's text formats: what a free audio editor
// and a text editor write is read as meant, and every unusable line is named.
#include <gtest/gtest.h>

#include "base/utf8.h"
#include "source_text.h"

namespace {

using pack::Problems;

// Rendering every problem to its text lets one comparison check their number, order, position and
// wording together.
std::vector<std::string> lines_of(const Problems& p) {
    std::vector<std::string> out;
    for (const pack::Problem& x : p) out.push_back(x.text());
    return out;
}

TEST(LabelTrack, ReadsTheEditorsExportWithFrequencyLinesCommasAndWindowsLineEnds) {
    Problems p;
    const auto labels = pack::read_labels(
        "\xEF\xBB\xBF"
        "0.000000\t3.500000\tfirst\r\n"
        "\\\t120.000000\t2400.000000\r\n"
        "3,500000\t7,250000\t\r\n"
        "\n"
        "7.750000\t11.9\tthird one\n",
        "labels.txt", p);
    EXPECT_TRUE(p.empty()) << ::testing::PrintToString(lines_of(p));
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].start, 0);
    EXPECT_EQ(labels[0].end, 3.5);
    EXPECT_EQ(labels[0].text, "first");
    EXPECT_EQ(labels[1].start, 3.5);
    EXPECT_EQ(labels[1].end, 7.25);
    EXPECT_EQ(labels[1].line, 3);
    // Unlike 3.5 and 7.25, 11.9 has no exact binary form, so this equality holds only if the
    // reader rounds to the same double as the compiler.
    EXPECT_EQ(labels[2].end, 11.9);
    EXPECT_EQ(labels[2].text, "third one");
    EXPECT_EQ(labels[2].line, 5);
}

TEST(LabelTrack, NamesEachBadLabelByItsLine) {
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"1\t2\ta\n3\t2.5\tb\n", "labels.txt:2: the label ends (2.5 s) before it starts (3 s)"},
        {"1\t2\ta\n1.5\t3\tb\n", "labels.txt:2: the label starts (1.5 s) before the one on line 1 ends (2 s): labels overlap"},
        {"4\t5\ta\n1\t2\tb\n", "labels.txt:2: the label starts (1 s) before the one on line 1: labels must be in order"},
        {"2\t2\ta\n", "labels.txt:1: the label has no length (starts and ends at 2 s)"},
        {"1 2 a\n", "labels.txt:1: is not 'start<TAB>end<TAB>label' in seconds"},
        {"-1\t2\ta\n", "labels.txt:1: is not 'start<TAB>end<TAB>label' in seconds"},
        {"1e3\t2e3\ta\n", "labels.txt:1: is not 'start<TAB>end<TAB>label' in seconds"},
        // Only digits, then one '.' or ',' and digits: no sign, no bare fraction, no second mark, no words.
        {"+1\t2\ta\n", "labels.txt:1: is not 'start<TAB>end<TAB>label' in seconds"},
        {".5\t2\ta\n", "labels.txt:1: is not 'start<TAB>end<TAB>label' in seconds"},
        {"1.5,0\t2\ta\n", "labels.txt:1: is not 'start<TAB>end<TAB>label' in seconds"},
        {"1\tinf\ta\n", "labels.txt:1: is not 'start<TAB>end<TAB>label' in seconds"},
        {"1\t2\t\xff\n", "labels.txt:1: the line is not UTF-8 text"},
    };
    for (const auto& c : cases) {
        Problems p;
        pack::read_labels(c.text, "labels.txt", p);
        // Stops here unless there is exactly one problem, since the next line indexes the first
        // entry.
        ASSERT_EQ(p.size(), 1u) << c.text;
        EXPECT_EQ(p[0].text(), c.problem);
    }
}

TEST(Paragraphs, BlankLinesSeparateThemAndWrappedLinesJoin) {
    Problems p;
    const auto ps = pack::read_paragraphs("  first line\nof one\n\n \t \nsecond\r\n\r\n\nthird\twith a tab", "a.txt", p);
    EXPECT_TRUE(p.empty());
    ASSERT_EQ(ps.size(), 3u);
    EXPECT_EQ(ps[0].text, "first line of one");
    EXPECT_EQ(ps[0].line, 1);
    EXPECT_EQ(ps[1].text, "second");
    EXPECT_EQ(ps[1].line, 5);
    EXPECT_EQ(ps[2].text, "third with a tab");
    Problems bad;
    pack::read_paragraphs("good\n\xc3\x28 broken\n\x01 control\n", "a.txt", bad);
    EXPECT_EQ(lines_of(bad), (std::vector<std::string>{"a.txt:2: the line is not UTF-8 text",
                                                       "a.txt:3: the line holds the control character U+0001"}));
}

TEST(EditionIni, ReadsSectionsKeepsHashesInValuesAndNamesBadLines) {
    Problems p;
    const auto ini = pack::read_ini(
        "# comment\n[colours] ; the look\npaper = #faf5e8\n; another\n[texts]\nbtn_start =   Start  \n"
        "btn_start = again\nno equals sign\n[bad header\nlost = 1\n[page]\nmargin=40\n",
        "edition.ini", p);
    EXPECT_EQ(ini.at("colours").at("paper").value, "#faf5e8");
    EXPECT_EQ(ini.at("texts").at("btn_start").value, "Start");
    EXPECT_EQ(ini.at("texts").at("btn_start").line, 6);
    EXPECT_EQ(ini.at("page").at("margin").value, "40");
    EXPECT_EQ(ini.count("bad header"), 0u);
    EXPECT_EQ(lines_of(p), (std::vector<std::string>{"edition.ini:7: 'btn_start' is set again (first on line 6)",
                                                     "edition.ini:8: is not 'key = value'",
                                                     "edition.ini:9: is not a section header '[name]'"}));
}

// An empty line keeps its place, so "three" stays entry 3, and a short file is filled with empty
// entries up to the count asked for.
TEST(Lines, LineNIsEntryNAndExtraLinesAreNamed) {
    Problems p;
    const auto lines = pack::read_lines("one\r\n\nthree\n", "titles.txt", 4, p);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "", "three", ""}));
    EXPECT_TRUE(p.empty());
    pack::read_lines("a\nb\nc\n", "titles.txt", 2, p);
    EXPECT_EQ(lines_of(p), (std::vector<std::string>{"titles.txt:3: is past the last of the 2 lines"}));
}

TEST(Utf8, RefusesOverlongSurrogateAndCutSequences) {
    std::vector<char32_t> out;
    EXPECT_TRUE(pack::decode_utf8("a\xd8\xa8\xe2\x80\x94\xf0\x9f\x98\x80", out));
    EXPECT_EQ(out, (std::vector<char32_t>{'a', 0x628, 0x2014, 0x1f600}));
    // In order: '/' stretched to two and to three bytes, the surrogate U+D800, U+110000 just past
    // the last code point, a three-byte sequence missing its end, and a lone continuation byte.
    for (const char* bad : {"\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x80", "\x80"}) {
        EXPECT_FALSE(pack::decode_utf8(bad, out)) << ::testing::PrintToString(std::string(bad));
    }
    EXPECT_EQ(pack::encode_utf8(0x628), "\xd8\xa8");
    EXPECT_EQ(base::code_point_name(0x628), "U+0628");
}

}  // namespace
