// The words of a pack, as a screen reader says them: hadith-pack writes them
// beside the pictures that show them, and the app reads them to name what
// its screens show.
//
//   words/interface.txt   the interface's language and direction, then every
//                         interface text the edition gives: "KEY TEXT" a line
//                         (the controls' labels, the screens' headings and
//                         paragraphs, the tour's tips, what is said as the
//                         app changes: the keys of edition.ini's [texts])
//   words/hadithNN.txt    per hadith its Arabic page and its translation:
//                         "arabic.language ar", "arabic.direction rtl",
//                         "arabic.heading TEXT", "arabic.K TEXT" for segment K
//                         (one a segment), and the same for "translation."
//                         (one a paragraph, as many as the translation has)
//
// Every line is KEY, one space, TEXT (UTF-8, no control character but a
// tab); '#' starts a comment line. A key said twice, a line without a text,
// text that is not such UTF-8 or longer than max_word_text_bytes make the
// file unusable.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "content/catalogue.h"

namespace content {

inline constexpr const char* interface_words_file = "words/interface.txt";
// "words/hadith05.txt".
std::string hadith_words_file(int hadith);

// The longest words file read, and the longest text of one line in it.
constexpr std::size_t max_words_file_bytes = 64 * 1024;
constexpr std::size_t max_word_text_bytes = 8 * 1024;

enum class Direction { left_to_right, right_to_left };
// "ltr" and "rtl", as the files and the web write them.
const char* direction_name(Direction direction);

// One page's words: its language tag, direction, heading and paragraphs.
struct PageWords {
    std::string language;
    Direction direction = Direction::left_to_right;
    std::string heading;
    std::vector<std::string> paragraphs;
};

struct HadithWords {
    PageWords arabic;
    PageWords translation;
};

struct InterfaceWords {
    std::string language;
    Direction direction = Direction::left_to_right;
    // By the edition's key: "btn_play_all" -> "Play".
    std::map<std::string, std::string> texts;
    // The text of a key; empty when the edition gives none.
    const std::string& text(const std::string& key) const;
};

// Parses the lines; false with the first problem ("line N: ...") when the file is unusable.
bool parse_words_lines(const std::string& text, std::map<std::string, std::string>& out, std::string& problem);
// A hadith's words: both pages' language, direction and heading, paragraphs
// numbered from 1 without a gap. False with the problem.
bool parse_hadith_words(const std::string& text, HadithWords& out, std::string& problem);
bool parse_interface_words(const std::string& text, InterfaceWords& out, std::string& problem);

// The lines of a words file, as hadith-pack writes them.
std::string write_page_words(const std::string& prefix, const PageWords& page);
std::string write_interface_words(const InterfaceWords& words);

// The words of a pack on disk, read when first wanted: the interface's at
// once, each hadith's when its page is first shown. A file not there yet
// (the browser fetches the hadith's words after the first screen) is looked
// for again after `forget_missing`.
class PackWords {
public:
    PackWords() = default;
    // A pack on disk. A hadith's file that is missing is one of its problems
    // unless the files are still on their way (the browser's).
    explicit PackWords(std::string root, bool missing_is_a_problem = true);

    // Whether the pack has words at all (its interface file).
    bool present() const { return interface_read_; }
    const InterfaceWords& interface() const { return interface_; }
    // Hadith N's words; nullptr when the pack has none for it.
    const HadithWords* hadith(int n) const;
    // The browser fetches the hadith's files after the first screen: one not
    // there yet is no problem, and is looked for again after forget_missing.
    void set_missing_is_a_problem(bool problem) { missing_is_a_problem_ = problem; }
    // Files that were missing are read again when next wanted (the browser's have come).
    void forget_missing();
    // What was wrong, one line each ("words/hadith05.txt: line 3: ..."), as met.
    const std::vector<std::string>& problems() const { return problems_; }
    // Why the pack has no words at all, when it has none: said once, and no
    // problem of the pack, which works without them.
    const std::string& absence() const { return absence_; }

    void set_interface(InterfaceWords words);
    void set_hadith(int n, HadithWords words);

private:
    enum class Held { unread, read, missing, unusable };
    std::string root_;
    bool missing_is_a_problem_ = true;
    bool interface_read_ = false;
    InterfaceWords interface_;
    mutable std::vector<Held> held_ = std::vector<Held>(hadith_count + 1, Held::unread);
    mutable std::vector<HadithWords> hadith_ = std::vector<HadithWords>(hadith_count + 1);
    mutable std::vector<std::string> problems_;
    std::string absence_;
};

}  // namespace content
