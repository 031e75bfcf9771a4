// Fuzzes the readers of a pack's words for screen readers: a hadith's and
// the interface's. What is read is within its bounds, and writes back to
// text that reads the same.
#include <string>

#include "content/pack_words.h"
#include "fuzz_target.h"

namespace {

// Returns the first broken rule as text, or an empty string when all hold. The bounds are tested
// on the first reading alone: the comparison at the end carries them over to the second.
std::string check_page(const content::PageWords& page, const content::PageWords& again) {
    if (page.paragraphs.empty()) return "a page without a paragraph was read";
    for (const std::string& p : page.paragraphs) {
        if (p.size() > content::max_word_text_bytes) return "a text over its bound was read";
        if (p.find('\n') != std::string::npos) return "a text holds a line break";
    }
    if (again.paragraphs != page.paragraphs || again.language != page.language || again.direction != page.direction ||
        again.heading != page.heading)
        return "the page written back reads otherwise";
    return {};
}

// Runs the hadith reader and the interface reader over the same bytes. A refusal by the first does
// not end the check, so each input reaches both.
std::string check_words(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    content::HadithWords words;
    if (content::parse_hadith_words(text, words, problem)) {
        content::HadithWords again;
        // Both pages go into one text, told apart by their key prefixes, because
        // parse_hadith_words reads the two together.
        const std::string written = content::write_page_words("arabic.", words.arabic) +
                                    content::write_page_words("translation.", words.translation);
        if (!content::parse_hadith_words(written, again, problem)) return "what was written back is refused: " + problem;
        for (const std::string& why : {check_page(words.arabic, again.arabic), check_page(words.translation, again.translation)}) {
            if (!why.empty()) return why;
        }
    } else if (problem.empty()) {
        // problem starts empty, so an empty one here means the reader refused without filling it
        // in.
        return "refused without saying why";
    }
    content::InterfaceWords interface;
    // problem is shared with the hadith reading above and could still hold that reading's reason,
    // so its being filled after a refusal here would prove nothing.
    if (content::parse_interface_words(text, interface, problem)) {
        content::InterfaceWords again;
        if (!content::parse_interface_words(content::write_interface_words(interface), again, problem))
            return "the interface written back is refused: " + problem;
        if (again.texts != interface.texts || again.language != interface.language) return "the interface reads otherwise";
    }
    return {};
}

}  // namespace

HADITH_FUZZ_TARGET(words, check_words)
