// Fuzzes the reader of the Arabic and translation text files.
#include <string>

#include "fuzz_target.h"
#include "source_text.h"

namespace {

// The returned string is the verdict: empty when the input passes, otherwise the first rule found
// broken, and the checks after that one do not run.
std::string check_paragraphs(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    pack::Problems problems;
    const std::vector<pack::Paragraph> paragraphs = pack::read_paragraphs(text, "arabic.txt", problems);
    const int lines = fuzzing::line_count(text);
    std::size_t total = 0;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        const pack::Paragraph& p = paragraphs[i];
        if (p.text.empty() || p.text.front() == ' ' || p.text.back() == ' ') return "an empty or untrimmed paragraph";
        if (p.text.find_first_of("\r\n\t") != std::string::npos) return "a paragraph keeps a line break or tab";
        std::vector<char32_t> cps;
        if (!pack::decode_utf8(p.text, cps)) return "a paragraph is not UTF-8";
        // Line numbers count from 1 and must strictly rise, so two paragraphs on the same line
        // fail; the first paragraph has no predecessor to compare with.
        if (p.line < 1 || p.line > lines || (i > 0 && p.line <= paragraphs[i - 1].line)) return "paragraph lines out of order";
        total += p.text.size();
    }
    // The paragraphs together may take up to twice the input: 10 bytes of text allow 20 in total.
    if (total > 2 * text.size()) return "paragraphs longer than the text";
    for (const pack::Problem& p : problems) {
        if (p.line < 1 || p.line > lines) return "a problem on a line the text does not have";
    }
    return {};
}

}  // namespace

HADITH_FUZZ_TARGET(paragraphs, check_paragraphs)
