// A table of broken edition sources: each fault gives its one line naming the
// file and line, a non-zero exit, and leaves the pack in OUT as it was.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdint>
#include <functional>
#include <sstream>

#include "pack_test_support.h"

namespace {

using namespace pack_testing;

// One row of the table below. The test calls apply on a fresh copy of the demo source, builds it
// over a good pack, then matches line against the start of the first reported line and also
// anywhere within it.
struct Fault {
    const char* name;
    std::function<void(const fs::path& source)> apply;
    const char* line;  // the start of the one problem line
    bool built_in_catalogue = false;  // built as a pack for the built-in catalogue
    // The empty default is found at position 0 of whatever line is said, so rows without this
    // field pass that check unconditionally.
    const char* also = "";            // and what the line says after it
};

// The demo edition's name with `inserted` in the middle of it.
void rename_edition(const fs::path& s, const std::string& inserted) {
    // The source must still hold this key: if find gives npos, replace throws std::out_of_range,
    // so a changed demo edition stops the test instead of leaving a source that was never broken.
    std::string ini = slurp(s / "edition.ini");
    const std::string key = "name = Demo";
    write_text(s / "edition.ini", ini.replace(ini.find(key), key.size(), key + inserted));
}

// The paragraphs of a text file.
std::vector<std::string> paragraphs_of(const fs::path& file) {
    // Problems met while reading are collected here and dropped; the callers want just the text,
    // to rearrange and write back.
    pack::Problems p;
    std::vector<std::string> out;
    for (const pack::Paragraph& para : pack::read_paragraphs(slurp(file), "", p)) out.push_back(para.text);
    return out;
}

// A blank line follows each paragraph, the last one included, so two results can be put end to end
// without their neighbouring paragraphs running together.
std::string joined(const std::vector<std::string>& paragraphs) {
    std::string out;
    for (const std::string& p : paragraphs) out += p + "\n\n";
    return out;
}

// Hadith 3's labels with one line, counted from 1, replaced by text, or dropped when text is
// empty: labels_with(4, "") gives the first three labels. They are read from the demo edition
// itself, not from the copy a case is breaking, and a line number past the end changes nothing.
std::string labels_with(int line, const std::string& text) {
    std::istringstream in(slurp(fs::path(HADITH_DEMO_EDITION_SOURCE) / "hadith/03/labels.txt"));
    std::string out, l;
    for (int n = 1; std::getline(in, l); ++n) {
        if (n != line) {
            out += l + "\n";
        } else if (!text.empty()) {
            out += text + "\n";
        }
    }
    // Each kept or replaced line gets its newline back, so the lines after a replaced one keep
    // their numbers, which the expected messages quote.
    return out;
}

// Hadith 3 lasts 43 s in 4 segments of 10.75 s.
const Fault faults[] = {
    {"MissingRecording", [](const fs::path& s) { fs::remove(s / "hadith/03/recitation.wav"); },
     "hadith/03/recitation.wav: missing: no recording"},
    {"UndecodableRecording", [](const fs::path& s) { write_text(s / "hadith/03/recitation.wav", "RIFF\x10\0\0\0WAVEjunk and more junk"); },
     "hadith/03/recitation.wav: cannot be decoded"},
    {"LabelOutsideTheRecording",
     [](const fs::path& s) { write_text(s / "hadith/03/labels.txt", labels_with(4, "32.250000\t50.000000\tlast")); },
     "hadith/03/labels.txt:4: the label ends at 50.000 s, after the end of the recording (43.000 s)"},
    {"LabelEndsBeforeItStarts",
     [](const fs::path& s) { write_text(s / "hadith/03/labels.txt", labels_with(2, "21.500000\t10.750000\tback")); },
     "hadith/03/labels.txt:2: the label ends (10.75 s) before it starts (21.5 s)"},
    {"OverlappingLabels",
     [](const fs::path& s) { write_text(s / "hadith/03/labels.txt", labels_with(2, "9.000000\t21.500000\tearly")); },
     "hadith/03/labels.txt:2: the label starts (9 s) before the one on line 1 ends (10.75 s): labels overlap"},
    {"UnorderedLabels",
     [](const fs::path& s) { write_text(s / "hadith/03/labels.txt", labels_with(3, "1.000000\t2.000000\tstray")); },
     "hadith/03/labels.txt:3: the label starts (1 s) before the one on line 2: labels must be in order"},
    {"LabelCountOtherThanTheParagraphs", [](const fs::path& s) { write_text(s / "hadith/03/labels.txt", labels_with(4, "")); },
     "hadith/03/labels.txt: 3 labels, but hadith/03/arabic.txt has 4 paragraphs"},
    {"TitleOverItsLength",
     [](const fs::path& s) {
         // The first title alone is replaced, up to but not including its newline, so the titles
         // after it stay on their own lines. Its 60 characters are over the limit of 52.
         std::string titles = slurp(s / "titles.txt");
         write_text(s / "titles.txt", titles.replace(0, titles.find('\n'), std::string(60, 'T')));
     },
     "titles.txt:1: a title line of 60 characters, at most 52 fit"},
    {"CharacterTheFontCannotDraw",
     [](const fs::path& s) { write_text(s / "hadith/03/arabic.txt", "\xe4\xb8\xad " + slurp(s / "hadith/03/arabic.txt")); },
     "hadith/03/arabic.txt:1: U+4E2D '\xe4\xb8\xad' cannot be drawn: it is not in the arabic font (Amiri)"},
    {"PageOfMoreThanThreeParts",
     [](const fs::path& s) {
         std::string text;
         // Twelve copies of hadith 2's translation, set apart by the added newline, make the page
         // too long. The expected text stops before the number of parts, so the row does not
         // depend on the exact layout.
         for (int i = 0; i < 12; ++i) text += slurp(s / "hadith/02/translation.txt") + "\n";
         write_text(s / "hadith/03/translation.txt", text);
     },
     "hadith/03/translation.txt: the page needs"},
    {"BadColour",
     [](const fs::path& s) {
         std::string ini = slurp(s / "edition.ini");
         // 15 is the length of the text searched for, "paper = #faf5e8"; the two must be changed
         // together, or part of the old value stays behind or the next characters are eaten.
         write_text(s / "edition.ini", ini.replace(ini.find("paper = #faf5e8"), 15, "paper = beige"));
     },
     "edition.ini:"},
    {"NumberWithACommaInEditionIni",
     [](const fs::path& s) {
         std::string ini = slurp(s / "edition.ini");
         // As with the colour, 18 is the length of "line_spacing = 1.2", so the comma form takes
         // the place of exactly that text.
         write_text(s / "edition.ini", ini.replace(ini.find("line_spacing = 1.2"), 18, "line_spacing = 1,2"));
     },
     "edition.ini:"},
    {"ContactAddressTheBrowserMayNotBeGiven",
     [](const fs::path& s) {
         std::string ini = slurp(s / "edition.ini");
         const std::string key = "contact_url = https://";
         // Just the scheme changes from https to http; the rest of the address stays as it was, so
         // the scheme is what the build has to object to.
         write_text(s / "edition.ini", ini.replace(ini.find(key), key.size(), "contact_url = http://"));
     },
     "edition.ini:"},
    {"EditionNameLongerThanALine",
     [](const fs::path& s) {
         std::string ini = slurp(s / "edition.ini");
         const std::string key = "name = ";
         // The 300 characters go in front of the existing name, on the same line, so length is the
         // fault and not a line break.
         write_text(s / "edition.ini", ini.replace(ini.find(key), key.size(), key + std::string(300, 'x')));
     },
     "edition.ini:"},
    {"EditionNameWithAC1Control", [](const fs::path& s) { rename_edition(s, "\u0085"); }, "edition.ini:", false,
     ": name: must be one line of text without control or direction characters (it holds U+0085)"},
    {"EditionNameWithADirectionOverride", [](const fs::path& s) { rename_edition(s, " \u202E"); }, "edition.ini:", false,
     "(it holds U+202E)"},
    {"EditionNameWithATab", [](const fs::path& s) { rename_edition(s, "\t"); }, "edition.ini:", false, "(it holds U+0009)"},
    {"EditionNameWithDel", [](const fs::path& s) { rename_edition(s, "\x7f"); }, "edition.ini:", false,
     "the line holds the control character U+007F"},
    {"UnknownKey", [](const fs::path& s) { write_text(s / "edition.ini", slurp(s / "edition.ini") + "btn_strat = Go\n"); },
     "edition.ini:"},

    // A source that does not match the built-in catalogue cannot make a pack for it.
    {"RecordingOtherThanTheBuiltInLength",
     [](const fs::path& s) {
         fs::remove(s / "hadith/03/recitation.wav");
         // 49.5 s is rounded up to 50, against 43 in the catalogue. The labels, ending at 43 s,
         // still lie inside the recording, and the 6.5 s tail is far below the 60 s limit, so
         // neither of those checks adds a second line.
         write_tone(s / "hadith/03/recitation.wav", 49.5, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
     },
     "hadith/03/recitation.wav: lasts 50 s (rounded up), the built-in catalogue has 43 s", true},
    {"SegmentsOtherThanTheBuiltInCount",
     [](const fs::path& s) {
         std::vector<std::string> arabic = paragraphs_of(s / "hadith/03/arabic.txt");
         // The fourth paragraph is folded into the third and its label dropped further down, so 3
         // paragraphs still match 3 labels. The count differs from the built-in 4 alone, not
         // between the edition's own files.
         arabic[2] += " " + arabic[3];
         arabic.pop_back();
         write_text(s / "hadith/03/arabic.txt", joined(arabic));
         write_text(s / "hadith/03/labels.txt", labels_with(4, ""));
     },
     "hadith/03/labels.txt: 3 labels, the built-in catalogue has 4 segments", true},
    {"PagePartsOtherThanTheBuiltIn",
     [](const fs::path& s) {
         // The same paragraphs twice over double the text, enough to take the page from 1 part to
         // 2.
         write_text(s / "hadith/03/translation.txt", joined(paragraphs_of(s / "hadith/03/translation.txt")) +
                                                         joined(paragraphs_of(s / "hadith/03/translation.txt")));
     },
     "hadith/03/translation.txt: the page takes 2 parts, the built-in catalogue has 1 part", true},
    {"TitleFormOtherThanTheBuiltIn",
     [](const fs::path& s) {
         std::string titles = slurp(s / "titles.txt");
         const std::size_t third = titles.find('\n', titles.find('\n') + 1) + 1;
         write_text(s / "titles.txt", titles.replace(third, titles.find('\n', third) - third, "Hadith 3#on two lines"));
     },
     "titles.txt:3: the title's form is two_lines, the built-in catalogue has one_line", true},
    {"OverlayOffItsBuiltInPart",
     [](const fs::path& s) {
         // Four short paragraphs draw the tenth up onto the first part.
         std::vector<std::string> arabic = paragraphs_of(s / "hadith/02/arabic.txt");
         for (int k = 0; k < 4; ++k) arabic[static_cast<std::size_t>(k)] = "كلمة";
         write_text(s / "hadith/02/arabic.txt", joined(arabic));
     },
     "hadith/02/arabic.txt:19: paragraph 10 starts on part 1, the built-in catalogue has its overlay on part 2", true},
};

// One good pack, built once, that every case tries to replace.
TEST(BadSource, EachFaultSaysItsOneLineExitsNonZeroAndLeavesOutAsItWas) {
    // Declared outside the loop so that OUT outlives the cases, while each case's source has a
    // folder of its own that goes with it.
    TempDir good;
    const fs::path out = good.path() / "pack";
    std::string report;
    ASSERT_EQ(build(mirror_demo_source(good.path()), out, &report).exit_code, 0) << report;
    // Taken once, before the first fault: each later comparison is with the good pack, so damage
    // done by one case cannot become the next one's starting point.
    const std::string before = snapshot(out);
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        TempDir dir;
        const fs::path source = mirror_demo_source(dir.path());
        f.apply(source);
        const pack::BuildSummary s = build(source, out, &report, f.built_in_catalogue);
        EXPECT_NE(s.exit_code, 0);
        std::istringstream in(report);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        // Exactly two lines: a fault that sets off further complaints fails here even if its own
        // line is right. ASSERT also guards the indexing of lines below.
        ASSERT_EQ(lines.size(), 2u) << "one problem and the summary:\n" << report;
        EXPECT_EQ(lines[0].rfind(f.line, 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(f.also), std::string::npos) << lines[0];
        EXPECT_NE(lines[1].find("nothing was written"), std::string::npos) << lines[1];
        // Compared inside EXPECT_TRUE so that a failure prints the short message and not two whole
        // snapshots.
        EXPECT_TRUE(snapshot(out) == before) << "OUT changed";
        // Nothing is left beside OUT either.
        for (const auto& e : fs::directory_iterator(good.path())) {
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
        }
    }
}

// The command line: one line and exit 1 for a bad source; a folder that is
// no pack is never taken for OUT.
TEST(PackCommand, RefusesAFolderItDidNotMakeAndABadSource) {
    TempDir dir;
    // Gives the folder a file of its own, so that it is neither empty nor a pack, and its text can
    // be checked after the refusal.
    write_text(dir.path() / "notes/keep.txt", "mine");
    const fs::path source = mirror_demo_source(dir.path());
    std::string report;
    EXPECT_NE(build(source, dir.path() / "notes", &report).exit_code, 0);
    EXPECT_NE(report.find("is not a pack made by hadith-pack"), std::string::npos) << report;
    EXPECT_EQ(slurp(dir.path() / "notes/keep.txt"), "mine");
    // OUT within the source is refused even though it does not exist yet.
    EXPECT_NE(build(source, source / "pack", &report).exit_code, 0);
    EXPECT_NE(report.find("cannot be written inside its source"), std::string::npos) << report;

    const std::string command = std::string(HADITH_PACK_BIN) + " build --quiet " + (dir.path() / "none").string() + " " +
                                (dir.path() / "out").string() + " 2>" + (dir.path() / "err").string();
    // A shell that could not start the command would also return non-zero, so the message kept in
    // err is what shows that the refusal came from the program itself.
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_NE(slurp(dir.path() / "err").find("none: is not a folder"), std::string::npos) << slurp(dir.path() / "err");
    EXPECT_FALSE(fs::exists(dir.path() / "out"));
}

}  // namespace

// A recording that goes on long past its last label: a problem, or a warning
// when allowed. Hadith 3's labels end at 43 s.
struct Tail {
    const char* name;
    double seconds;  // the recording's length
    bool allowed;
    bool passes;
    // Compared as a whole line, unlike the prefix in Fault; null means that nothing at all may be
    // reported.
    const char* line;  // the first line said, if any
};

// The limit counts from the end of the last label, not from the start of the recording: 43 + 59 =
// 102 s passes in silence, 43 + 61 = 104 s is refused, and the same 104 s passes with a warning
// when allowed.
const Tail tails[] = {
    {"JustUnderAMinutePastItsLabels", 43 + 59, false, true, nullptr},
    {"OverAMinutePastItsLabels", 43 + 61, false, false,
     "hadith/03/recitation.wav: goes on for more than 60 s past the end of its last label (43.000 s, "
     "hadith/03/labels.txt:4), a tail that no segment plays but the pack would hold: cut the recording, or build with "
     "--allow-long-recordings"},
    {"OverAMinutePastItsLabelsAllowed", 43 + 61, true, true,
     "hadith/03/recitation.wav: warning: lasts 104.000 s, 61.000 s past the end of its last label (43.000 s, "
     "hadith/03/labels.txt:4)"},
};

TEST(LongRecording, OverAMinutePastTheLastLabelIsAProblemUnlessAllowed) {
    for (const Tail& t : tails) {
        SCOPED_TRACE(t.name);
        TempDir dir;
        const fs::path source = mirror_demo_source(dir.path());
        fs::remove(source / "hadith/03/recitation.wav");
        write_tone(source / "hadith/03/recitation.wav", t.seconds, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
        pack::BuildOptions options;
        options.source = source;
        // The source is checked without a pack being made, so no output folder is set.
        options.check_only = true;
        // Progress has to be off because the silent case expects an empty report.
        options.progress = false;
        options.allow_long_recordings = t.allowed;
        std::ostringstream report;
        EXPECT_EQ(pack::build_pack(options, report).exit_code == 0, t.passes) << report.str();
        const std::string said = report.str();
        if (t.line) {
            // Cut at the first newline, so a summary that follows a refusal is left out of the
            // comparison.
            EXPECT_EQ(said.substr(0, said.find('\n')), t.line);
        } else {
            EXPECT_EQ(said, "");
        }
    }
}

// A six-hour recording in a file of a few kilobytes: the check says so after
// decoding a minute past the labels, not six hours.
TEST(LongRecording, ASparseSixHourFileIsRefusedByTheCommand) {
    TempDir dir;
    const fs::path source = mirror_demo_source(dir.path());
    const fs::path wav = source / "hadith/03/recitation.wav";
    fs::remove(wav);
    // One real second is written first, to borrow a valid header whose two size fields are then
    // overwritten.
    write_tone(wav, 1, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
    // At 8000 samples a second and one byte a sample, 21,600 s make 172,800,000 bytes, which fits
    // the header's 32-bit fields.
    const std::uint32_t data_bytes = 6 * 3600 * 8000;
    std::string header = slurp(wav).substr(0, 44);
    // Writes v at offset at with the low byte first, the byte order that RIFF sizes use.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) header[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i) & 0xff);
    };
    // The offsets below hold just for a 44-byte header with the data chunk straight after the
    // format. Another chunk in between would move the size field away from 40, and this stops the
    // test before the wrong bytes are patched.
    ASSERT_EQ(header.substr(36, 4), "data");
    // The RIFF size leaves out its own first 8 bytes: 44 + data_bytes - 8 is 36 + data_bytes.
    put32(4, 36 + data_bytes);
    put32(40, data_bytes);
    write_text(wav, header);
    // Grows the file to the length its header claims. The added bytes read as zeros, and a file
    // system with sparse files need not store them.
    fs::resize_file(wav, 44 + data_bytes);

    const std::string command = std::string(HADITH_PACK_BIN) + " check " + source.string() + " 2>" +
                                (dir.path() / "err").string();
    EXPECT_NE(std::system(command.c_str()), 0);
    const std::string said = slurp(dir.path() / "err");
    // Matching from position 0 makes this the first thing said, and in its refusal form: the
    // allowed form has "warning:" after the file name.
    EXPECT_EQ(said.rfind("hadith/03/recitation.wav: goes on for more than 60 s past the end of its last label", 0), 0u)
        << said;
}
