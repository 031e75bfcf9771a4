/*
 * Reads, checks and writes the words files and holds a pack's words for the app. Text goes through
 * parse_words_lines into a map from key to text, from which parse_interface_words and
 * parse_hadith_words fill their structs; the first problem ends a parse and comes back as one
 * line. PackWords reads the interface file when it is built from a folder and a hadith's file when
 * hadith is first asked for it, and remembers the outcome. The interface comes first: until it is
 * there, hadith answers nullptr.
 */
#include "content/pack_words.h"

#include <algorithm>
#include <cstdio>

#include "base/text_file.h"
#include "base/utf8.h"

namespace content {

namespace {

bool fail(std::string& problem, int line, const std::string& why) {
    problem = (line > 0 ? "line " + std::to_string(line) + ": " : std::string()) + why;
    return false;
}

// A language tag as BCP 47 writes it: letters, then parts of letters and
// digits after hyphens ("en", "ur", "zh-Hant-TW").
bool valid_language_tag(const std::string& tag) {
    if (tag.empty() || tag.size() > 35) return false;
    std::size_t part = 0;
    // Runs one step past the last character, so that the final part is checked like those before a
    // hyphen: "en-" fails there with a part of length 0.
    for (std::size_t i = 0; i <= tag.size(); ++i) {
        if (i == tag.size() || tag[i] == '-') {
            if (part == 0 || part > 8) return false;
            part = 0;
            continue;
        }
        const char c = tag[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        // In the first part `i` equals `part`, so a digit fails; after a hyphen `i` is ahead. So
        // "e1" is refused and "es-419" passes.
        if (!letter && !(digit && i > part)) return false;
        ++part;
    }
    return true;
}

// Compares with direction_name's own words, so reading and writing cannot drift apart. `out` keeps
// its value when nothing matches.
bool read_direction(const std::string& word, Direction& out) {
    for (Direction d : {Direction::left_to_right, Direction::right_to_left}) {
        if (word == direction_name(d)) {
            out = d;
            return true;
        }
    }
    return false;
}

// The page of one prefix ("arabic.", "translation.") out of the lines.
bool read_page(const std::map<std::string, std::string>& lines, const std::string& prefix, PageWords& page,
               std::string& problem) {
    auto take = [&](const std::string& key) -> const std::string* {
        auto it = lines.find(prefix + key);
        return it == lines.end() ? nullptr : &it->second;
    };
    const std::string* language = take("language");
    if (!language || !valid_language_tag(*language))
        return fail(problem, 0, prefix + "language must be a language tag such as en or ur");
    page.language = *language;
    const std::string* direction = take("direction");
    if (!direction || !read_direction(*direction, page.direction))
        return fail(problem, 0, prefix + "direction must be ltr or rtl");
    if (const std::string* heading = take("heading")) page.heading = *heading;
    page.paragraphs.clear();
    // Counts the keys made of the prefix and digits, then asks for 1 up to that count: with keys 1
    // and 3 the count is 2, and the missing 2 is reported. The size test keeps out the bare
    // prefix, whose empty rest holds no character that is not a digit.
    std::size_t numbered = 0;
    for (const auto& [key, text] : lines) {
        if (key.rfind(prefix, 0) == 0 && key.size() > prefix.size() &&
            key.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
            ++numbered;
    }
    // Looked up by number because the map is sorted as text, which puts "10" before "2".
    for (std::size_t k = 1; k <= numbered; ++k) {
        const std::string* text = take(std::to_string(k));
        if (!text) return fail(problem, 0, "no " + prefix + std::to_string(k) + ": paragraphs are numbered from 1 without a gap");
        page.paragraphs.push_back(*text);
    }
    if (page.paragraphs.empty()) return fail(problem, 0, "no " + prefix + "1: the page holds no paragraph");
    return true;
}

std::string line(const std::string& key, const std::string& text) { return key + " " + text + "\n"; }

}  // namespace

std::string hadith_words_file(int hadith) {
    char name[32];
    // Even the longest int fits: 12 characters, 11 for the number, 4 for the ending and the NUL
    // make 28.
    std::snprintf(name, sizeof name, "words/hadith%02d.txt", hadith);
    return name;
}

const char* direction_name(Direction direction) {
    return direction == Direction::right_to_left ? "rtl" : "ltr";
}

const std::string& InterfaceWords::text(const std::string& key) const {
    // Static, so that the reference returned for an unknown key outlives the call.
    static const std::string none;
    auto it = texts.find(key);
    return it == texts.end() ? none : it->second;
}

// `out` is emptied first and after a failure may hold the lines before the bad one, so use it only
// on true. Blank and comment lines are counted, so that a reported number is the line's place in
// the file.
bool parse_words_lines(const std::string& text, std::map<std::string, std::string>& out, std::string& problem) {
    out.clear();
    if (text.size() > max_words_file_bytes)
        return fail(problem, 0, "larger than " + std::to_string(max_words_file_bytes) + " bytes");
    std::size_t start = 0;
    for (int n = 1; start < text.size(); ++n) {
        std::size_t end = text.find('\n', start);
        // A last line without a newline runs to the end of the text; `start` then lies past the
        // size and the loop ends.
        if (end == std::string::npos) end = text.size();
        std::string l = text.substr(start, end - start);
        start = end + 1;
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.empty() || l[0] == '#') continue;
        // In the control character test that follows, the cast to unsigned is needed: a byte of
        // 0x80 or more is negative where char is signed and would count as below 0x20.
        if (!base::valid_utf8_text(l)) return fail(problem, n, "is not UTF-8 text (or holds a NUL byte)");
        // A text is said as one line: no control character but a tab in it.
        if (std::any_of(l.begin(), l.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; }))
            return fail(problem, n, "holds a control character");
        // Only the first space parts key from text, so the text may hold more: in "arabic.1 a b"
        // it is at 8, and the text is "a b".
        const std::size_t space = l.find(' ');
        if (space == 0 || space == std::string::npos || space + 1 == l.size())
            return fail(problem, n, "is not KEY TEXT");
        const std::string key = l.substr(0, space);
        if (l.size() - space - 1 > max_word_text_bytes)
            return fail(problem, n, key + ": longer than " + std::to_string(max_word_text_bytes) + " bytes");
        if (!out.emplace(key, l.substr(space + 1)).second) return fail(problem, n, key + " is given twice");
    }
    return true;
}

// Both pages come from one map, told apart by their prefixes. The first failure stops the chain,
// when `out` may already be partly filled.
bool parse_hadith_words(const std::string& text, HadithWords& out, std::string& problem) {
    std::map<std::string, std::string> lines;
    return parse_words_lines(text, lines, problem) && read_page(lines, "arabic.", out.arabic, problem) &&
           read_page(lines, "translation.", out.translation, problem);
}

bool parse_interface_words(const std::string& text, InterfaceWords& out, std::string& problem) {
    std::map<std::string, std::string> lines;
    if (!parse_words_lines(text, lines, problem)) return false;
    auto language = lines.find("language");
    if (language == lines.end() || !valid_language_tag(language->second))
        return fail(problem, 0, "language must be a language tag such as en or ur");
    auto direction = lines.find("direction");
    if (direction == lines.end() || !read_direction(direction->second, out.direction))
        return fail(problem, 0, "direction must be ltr or rtl");
    // The language is copied before its entry is erased, as the iterator ends with it. Both
    // entries go so that `texts` holds only the other keys. `out` is unchanged if either check
    // above failed.
    out.language = language->second;
    lines.erase(language);
    lines.erase("direction");
    out.texts = std::move(lines);
    return true;
}

std::string write_page_words(const std::string& prefix, const PageWords& page) {
    std::string out = line(prefix + "language", page.language) + line(prefix + "direction", direction_name(page.direction));
    // A key without a text is refused by parse_words_lines, so an empty heading gets no line;
    // read_page accepts a page without one.
    if (!page.heading.empty()) out += line(prefix + "heading", page.heading);
    for (std::size_t k = 0; k < page.paragraphs.size(); ++k) out += line(prefix + std::to_string(k + 1), page.paragraphs[k]);
    return out;
}

std::string write_interface_words(const InterfaceWords& words) {
    std::string out = line("language", words.language) + line("direction", direction_name(words.direction));
    for (const auto& [key, text] : words.texts) {
        // Left out for the same reason; InterfaceWords::text gives an empty string for an absent
        // key, so the reader sees no difference.
        if (!text.empty()) out += line(key, text);
    }
    return out;
}

// Only a file that parses sets interface_read_. A missing one is told through absence_, while one
// that is there but cannot be used goes to problems_.
PackWords::PackWords(std::string root, bool missing_is_a_problem)
    : root_(std::move(root)), missing_is_a_problem_(missing_is_a_problem) {
    const base::TextFile file = base::read_text_file(root_ + "/" + interface_words_file, max_words_file_bytes);
    std::string problem;
    if (file.status == base::TextFile::Status::missing) {
        absence_ = std::string(interface_words_file) + ": missing: the pack has no words for screen readers";
    } else if (!file.read()) {
        problems_.push_back(std::string(interface_words_file) + ": " + file.problem() +
                            ": the pack has no words for screen readers");
    } else if (!parse_interface_words(file.text, interface_, problem)) {
        problems_.push_back(std::string(interface_words_file) + ": " + problem +
                            ": the pack has no words for screen readers");
    } else {
        interface_read_ = true;
    }
}

// Though const, this fills the mutable cache without a lock, so two threads must not call it on
// one object at once. The pointer leads into hadith_, where set_hadith for the same number
// replaces the words behind it.
const HadithWords* PackWords::hadith(int n) const {
    if (!Catalogue::valid(n) || !interface_read_) return nullptr;
    const auto i = static_cast<std::size_t>(n);
    // The disk is tried only while the state is unread, so a problem is not added again at every
    // call. Without a root, words come from set_hadith alone.
    if (held_[i] == Held::unread && !root_.empty()) {
        const std::string name = hadith_words_file(n);
        const base::TextFile file = base::read_text_file(root_ + "/" + name, max_words_file_bytes);
        std::string problem;
        if (file.status == base::TextFile::Status::missing) {
            held_[i] = Held::missing;
            if (missing_is_a_problem_) problems_.push_back(name + ": missing; its page has no words for screen readers");
        } else if (!file.read()) {
            held_[i] = Held::unusable;
            problems_.push_back(name + ": " + file.problem());
        } else if (!parse_hadith_words(file.text, hadith_[i], problem)) {
            // hadith_[i] may be half filled after a failed parse; this state keeps it from being
            // handed out.
            held_[i] = Held::unusable;
            problems_.push_back(name + ": " + problem);
        } else {
            held_[i] = Held::read;
        }
    }
    return held_[i] == Held::read ? &hadith_[i] : nullptr;
}

// Unusable files stay as they are, and words already read are kept.
void PackWords::forget_missing() {
    for (Held& h : held_) {
        if (h == Held::missing) h = Held::unread;
    }
}

// Also opens the way for hadith, which answers nullptr while interface_read_ is false.
void PackWords::set_interface(InterfaceWords words) {
    interface_ = std::move(words);
    interface_read_ = true;
}

// Overrides whatever state the hadith had, so its file is not read afterwards. An invalid number
// is ignored, as it would index outside the vectors.
void PackWords::set_hadith(int n, HadithWords words) {
    if (!Catalogue::valid(n)) return;
    hadith_[static_cast<std::size_t>(n)] = std::move(words);
    held_[static_cast<std::size_t>(n)] = Held::read;
}

}  // namespace content
