// Fuzzes the reader of a label track exported from an audio editor.
#include <string>

#include "fuzz_target.h"
#include "source_text.h"

namespace {

// Reads arbitrary bytes as a label track, then tests the labels against each other and the text,
// and after them the line numbers of the reported problems.
std::string check_labels(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    pack::Problems problems;
    const std::vector<pack::Label> labels = pack::read_labels(text, "labels.txt", problems);
    const int lines = fuzzing::line_count(text);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const pack::Label& l = labels[i];
        if (!(l.start >= 0 && l.start < l.end)) return "a label that does not start before it ends";
        if (l.line < 1 || l.line > lines) return "a label on a line the text does not have";
        // Touching labels pass: one ending at 2 may be followed by one starting at 2, but not at
        // 1.9. Line numbers must strictly rise, so two labels can't share a line.
        if (i > 0 && (l.start < labels[i - 1].end || l.line <= labels[i - 1].line)) return "labels overlap or are unordered";
    }
    for (const pack::Problem& p : problems) {
        if (p.line < 1 || p.line > lines) return "a problem on a line the text does not have";
    }
    return {};
}

}  // namespace

HADITH_FUZZ_TARGET(labels, check_labels)
