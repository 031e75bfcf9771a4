// The demo content's words: placeholder Arabic and English, the list's short
// titles, and the demo's intro and contact texts. Generated, never copied.
#pragma once

#include <string>
#include <vector>

namespace tools {

// A small deterministic generator, so the demo content is the same on every run.
class Random {
public:
    // The seed is mixed first: neighbouring segment ids would otherwise start
    // with the same picks.
    explicit Random(unsigned seed) : s_(mix(seed)) {}
    unsigned next(unsigned n) {
        s_ = s_ * 1664525u + 1013904223u;
        return (s_ >> 8) % n;
    }

private:
    static unsigned mix(unsigned h) {
        h ^= h >> 16;
        h *= 0x85ebca6bu;
        h ^= h >> 13;
        h *= 0xc2b2ae35u;
        h ^= h >> 16;
        return h;
    }
    unsigned s_;
};

// A placeholder Arabic word: common words, the conjunction written joined
// to the word after it as Arabic spelling has it.
std::string arabic_word(Random& r);
// A placeholder English sentence.
std::string english_sentence(Random& r);

// The list button's label: the title without its "Hadith N: on" lead, cut
// at the line break.
std::string short_title(const std::string& title);

const std::vector<std::string>& demo_intro_paragraphs();
const std::vector<std::string>& demo_contact_paragraphs();

}  // namespace tools
