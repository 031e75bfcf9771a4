// Fuzzes the reader of a pack's catalogue.json, which the app will read.
#include <string>

#include "content/pack_catalogue.h"
#include "fuzz_target.h"

namespace {

// Reads arbitrary bytes as a catalogue and accepts either outcome: a refusal with a one-line
// error, or a full set of records within their limits that survives being written and read again.
std::string check_pack_catalogue(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto records = content::read_pack_catalogue(text, error);
    if (!records) {
        if (error.empty() || error.find('\n') != std::string::npos) return "a refusal that is not one line";
        return {};
    }
    if (records->size() != 42) return "not 42 records";
    for (std::size_t i = 0; i < records->size(); ++i) {
        const content::HadithRecord& r = (*records)[i];
        // Numbers follow position from 1, so index 0 holds 1 and index 41 holds 42; a gap or
        // duplicate fails.
        if (r.number != static_cast<int>(i) + 1) return "records out of order";
        if (r.arabic_parts.empty() || r.arabic_parts.size() > 3 || r.english_parts.empty() || r.english_parts.size() > 3)
            return "page parts outside 1 to 3";
        if (r.segments < 1 || r.segments > 99 || r.seconds < 1) return "K or S outside the rules";
    }
    // What was read writes back to a text that reads the same.
    std::string again;
    const auto round = content::read_pack_catalogue(content::write_pack_catalogue(*records), again);
    // Compares two written texts, not the input, whose formatting may differ from the writer's. A
    // failed second read returns before the dereference.
    if (!round || content::write_pack_catalogue(*round) != content::write_pack_catalogue(*records)) {
        return "the catalogue does not write back as read";
    }
    return {};
}

}  // namespace

HADITH_FUZZ_TARGET(pack_catalogue, check_pack_catalogue)
