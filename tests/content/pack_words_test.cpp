// A pack's words for screen readers: the lines hadith-pack writes read back
// as written, each fault that makes a file unusable named with its line, and
// a pack without words said once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "content/content_pack.h"
#include "content/pack_words.h"

namespace {

namespace fs = std::filesystem;
using content::Direction;

// Supplies one complete set of words, which the tests write out as text, parse back, damage one
// fault at a time, and put into a pack on disk. The parser tests work on strings alone; the pack
// tests need TempPack, whose files are added while the pack is in use to show when it looks at the
// disk again. The two pages differ in language, direction and number of paragraphs, so that a
// mix-up between them shows.
content::HadithWords sample() {
    content::HadithWords w;
    w.arabic = {"ar", Direction::right_to_left, "الحديث ٥", {"أول", "ثان"}};
    w.translation = {"en", Direction::left_to_right, "Hadith 5 — translation", {"First.", "Second.", "Third."}};
    return w;
}

std::string written(const content::HadithWords& w) {
    return "# a comment\n" + content::write_page_words("arabic.", w.arabic) +
           content::write_page_words("translation.", w.translation);
}

TEST(PackWords, WhatIsWrittenReadsBack) {
    content::HadithWords back;
    std::string problem;
    ASSERT_TRUE(content::parse_hadith_words(written(sample()), back, problem)) << problem;
    // Kept in a variable because the loop below takes pointers into it, which a temporary would
    // not outlive.
    const content::HadithWords want_words = sample();
    for (const auto& [got, want] : {std::pair{&back.arabic, &want_words.arabic}, {&back.translation, &want_words.translation}}) {
        EXPECT_EQ(got->language, want->language);
        EXPECT_EQ(got->direction, want->direction);
        EXPECT_EQ(got->heading, want->heading);
        EXPECT_EQ(got->paragraphs, want->paragraphs);
    }
    content::InterfaceWords ui{"ur", Direction::right_to_left, {{"btn_play_all", "چلائیں"}, {"pause", "ٹھہریں"}}};
    content::InterfaceWords ui_back;
    ASSERT_TRUE(content::parse_interface_words(content::write_interface_words(ui), ui_back, problem)) << problem;
    EXPECT_EQ(ui_back.language, "ur");
    EXPECT_EQ(ui_back.direction, Direction::right_to_left);
    EXPECT_EQ(ui_back.texts, ui.texts);
    // A key the file does not give reads as an empty text, not as an error.
    EXPECT_EQ(ui_back.text("stop"), "");
}

TEST(PackWords, AnUnusableFileIsNamedWithItsFault) {
    const std::string good = written(sample());
    // Gives a copy of the good text with the first occurrence of from replaced. That text has to
    // occur: if find fails, replace throws for a position past the end.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // Each row has one fault, so the message can be compared whole. The text over the bound is a
    // single byte too long, and the filler of the file over the bound sits in a comment line,
    // which leaves the file's size as the only thing wrong. With the translation cut off, the
    // first key found lacking is its language, hence the same message as for a malformed tag.
    const struct {
        const char* what;
        std::string text;
        std::string problem;
    } cases[] = {
        {"a gap in the segments", with("arabic.2 ", "arabic.3 "), "no arabic.2: paragraphs are numbered from 1 without a gap"},
        {"a key twice", good + "arabic.1 again\n", "line 13: arabic.1 is given twice"},
        {"a line without its text", with("arabic.1 أول", "arabic.1"), "line 5: is not KEY TEXT"},
        {"broken UTF-8", with("First.", "Fi\xc3rst."), "line 10: is not UTF-8 text (or holds a NUL byte)"},
        {"a carriage return kept in a text", with("First.", "First.\r\r"), "line 10: holds a control character"},
        {"a text over the bound", with("First.", std::string(content::max_word_text_bytes + 1, 'x')),
         "line 10: translation.1: longer than 8192 bytes"},
        {"a file over the bound", good + "# " + std::string(content::max_words_file_bytes, 'x') + "\n",
         "larger than 65536 bytes"},
        {"no direction", with("arabic.direction rtl\n", ""), "arabic.direction must be ltr or rtl"},
        {"a language that is no tag", with("translation.language en", "translation.language e\"n"),
         "translation.language must be a language tag such as en or ur"},
        {"no translation", good.substr(0, good.find("translation.")), "translation.language must be a language tag such as en or ur"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        content::HadithWords w;
        std::string problem;
        EXPECT_FALSE(content::parse_hadith_words(c.text, w, problem));
        EXPECT_EQ(problem, c.problem);
    }
}

// Owns a fresh folder for one pack and deletes it with all its contents at the end of the test. A
// copy would delete the same folder, so pass it by reference.
class TempPack {
public:
    TempPack() {
        // mkdtemp writes the name it chose over the six X's, so it needs a buffer of its own that
        // can be changed.
        std::string pattern = (fs::temp_directory_path() / "pack_words_XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        fs::create_directories(root_ / "words");
    }
    ~TempPack() { fs::remove_all(root_); }
    // Replaces a file that is already there, and closes it before returning, so the pack can read
    // it at once. It makes no folders: only the root and words/ exist.
    void write(const std::string& rel, const std::string& text) { std::ofstream(root_ / rel, std::ios::binary) << text; }
    std::string root() const { return root_.string(); }

private:
    fs::path root_;
};

// Counts lines, not occurrences: a problem that holds the text twice adds one.
int lines_naming(const std::vector<std::string>& problems, const std::string& what) {
    int n = 0;
    for (const std::string& p : problems) n += p.find(what) != std::string::npos;
    return n;
}

TEST(PackWords, APackWithoutWordsSaysSoAndOffersNone) {
    TempPack dir;
    const content::ContentPack pack(dir.root());
    EXPECT_FALSE(pack.words().present());
    for (int n = 1; n <= 42; ++n) EXPECT_EQ(pack.hadith_words(n), nullptr);
    // The absence has its own message, apart from the pack's list of problems, which must stay
    // free of it.
    EXPECT_EQ(pack.words().absence(), "words/interface.txt: missing: the pack has no words for screen readers");
    EXPECT_EQ(lines_naming(pack.problems(), "words/"), 0) << "a pack without words is no broken pack";
}

TEST(PackWords, AHadithsWordsAreReadWhenWantedAndLookedForAgainWhenTheyMayHaveCome) {
    TempPack dir;
    dir.write("words/interface.txt", "language en\ndirection ltr\nbtn_play_all Play\n");
    content::ContentPack pack(dir.root());
    ASSERT_TRUE(pack.words().present());
    EXPECT_EQ(pack.words().interface().text("btn_play_all"), "Play");
    // In the browser the hadith's files come after the first screen.
    pack.words().set_missing_is_a_problem(false);
    // This first miss is remembered, which is why the file written next stays unseen until
    // forget_missing().
    EXPECT_EQ(pack.hadith_words(5), nullptr);
    dir.write("words/hadith05.txt", written(sample()));
    EXPECT_EQ(pack.hadith_words(5), nullptr) << "a missing file is not read again every time";
    pack.words().forget_missing();
    ASSERT_NE(pack.hadith_words(5), nullptr);
    EXPECT_EQ(pack.hadith_words(5)->translation.paragraphs.size(), 3u);
    EXPECT_EQ(lines_naming(pack.problems(), "words/"), 0);
    // On the desktop a missing one is a problem of the pack, said once.
    pack.words().set_missing_is_a_problem(true);
    // Hadith 6 has not been asked for before, so its miss falls under the setting just made. The
    // second call must not add a second line.
    EXPECT_EQ(pack.hadith_words(6), nullptr);
    EXPECT_EQ(pack.hadith_words(6), nullptr);
    EXPECT_EQ(lines_naming(pack.problems(), "words/hadith06.txt: missing"), 1);
}

}  // namespace
