// catalogue.json: the pack's own catalogue, written and checked.
#include "content/pack_catalogue.h"

#include <nlohmann/json.hpp>

namespace content {

namespace {

using json = nlohmann::json;

// The forms the reader tries in turn; one left out here would be refused on reading even though
// the writer can name it.
constexpr TitleForm title_forms[] = {TitleForm::one_line, TitleForm::two_lines, TitleForm::two_lines_small};

struct Field {
    const char* name;
    int low, high;
};

// The numeric fields of a record and their ranges.
const Field number_field = {"number", first_hadith, last_hadith};
// The order matters: read_pack_catalogue stores the value of entry f in values[f] and later picks
// the values by fixed index, so a new or moved entry needs that array and those indexes changed
// with it.
const Field count_fields[] = {
    {"arabic_parts", 1, max_page_parts},
    {"english_parts", 1, max_page_parts},
    {"seconds", 1, max_recitation_seconds},
    {"segments", 1, max_segments},
};
const char* const title_field = "title_form";

// Sets `out` only on success and `why` only on failure. A number written with a fraction, such as
// 3.0, is a float to the JSON library and is refused even though its value is whole.
bool whole_in_range(const json& v, const Field& f, int& out, std::string& why) {
    if (!v.is_number_integer()) {
        why = "must be a whole number";
        return false;
    }
    // A whole number past the signed range comes as unsigned; it is out of range all the same.
    if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(f.high)) {
        why = std::to_string(v.get<unsigned long long>()) + " is not from " + std::to_string(f.low) + " to " +
              std::to_string(f.high);
        return false;
    }
    // Non-negative numbers parse as unsigned, so one above the range has already been turned away
    // and the conversion cannot overflow. For seconds, 86401 stops at the check above, while 0 and
    // -5 get here and fail against the low bound of 1.
    const long long n = v.get<long long>();
    if (n < f.low || n > f.high) {
        why = std::to_string(n) + " is not from " + std::to_string(f.low) + " to " + std::to_string(f.high);
        return false;
    }
    out = static_cast<int>(n);
    return true;
}

}  // namespace

// The one spelling of each form for both directions: the writer stores this text and the reader
// compares against it, so changing a name makes existing catalogues unreadable.
std::string title_form_name(TitleForm form) {
    switch (form) {
    case TitleForm::one_line:
        return "one_line";
    case TitleForm::two_lines:
        return "two_lines";
    case TitleForm::two_lines_small:
        return "two_lines_small";
    }
    return "one_line";
}

// The outer object is put together by hand and each record dumped without indentation, which is
// what keeps a record on one line. Only the counts of page parts are stored, not their names.
// Nothing is checked here; the ranges are enforced on reading.
std::string write_pack_catalogue(const std::vector<HadithRecord>& records) {
    std::string out = "{\n  \"format\": " + std::to_string(pack_catalogue_format) + ",\n  \"hadith\": [\n";
    for (std::size_t i = 0; i < records.size(); ++i) {
        const HadithRecord& r = records[i];
        json j = json::object();
        j["number"] = r.number;
        j["arabic_parts"] = r.arabic_parts.size();
        j["english_parts"] = r.english_parts.size();
        j["seconds"] = r.seconds;
        j["segments"] = r.segments;
        j[title_field] = title_form_name(r.title_form);
        // JSON allows no comma after the last element, so the last record gets only a line break.
        out += "    " + j.dump() + (i + 1 < records.size() ? ",\n" : "\n");
    }
    return out + "  ]\n}\n";
}

// Checks run from the outside in, and the first failure sets `error` and ends the reading, so no
// partial list is ever returned. On success `error` is left as it was.
std::optional<std::vector<HadithRecord>> read_pack_catalogue(const std::string& text, std::string& error) {
    const std::string file = pack_catalogue_file;
    // Tested before parsing, so that an oversized text costs no parsing time or memory.
    if (text.size() > max_pack_catalogue_bytes) {
        error = file + ": " + std::to_string(text.size()) + " bytes is too large for a catalogue";
        return std::nullopt;
    }
    json doc;
    try {
        // parse_error derives from json::exception, so its handler has to stay first or the byte
        // position would never be reported.
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        error = file + ": not JSON (at byte " + std::to_string(e.byte) + ")";
        return std::nullopt;
    } catch (const json::exception&) {
        // A number no double holds (1e400) is refused by the parser as out of range.
        error = file + ": not JSON the app can read (a number out of range)";
        return std::nullopt;
    }
    if (!doc.is_object()) {
        error = file + ": not a JSON object";
        return std::nullopt;
    }
    for (const auto& [key, value] : doc.items()) {
        if (key != "format" && key != "hadith") {
            error = file + ": unknown field '" + key + "'";
            return std::nullopt;
        }
    }
    const auto format = doc.find("format");
    // The type is tested before the value is fetched, because get on a string or list would throw,
    // and this is outside the try block.
    if (format == doc.end() || !format->is_number_integer() || format->get<long long>() != pack_catalogue_format) {
        error = file + ": field 'format' must be " + std::to_string(pack_catalogue_format);
        return std::nullopt;
    }
    const auto list = doc.find("hadith");
    if (list == doc.end() || !list->is_array()) {
        error = file + ": field 'hadith' must be a list of records";
        return std::nullopt;
    }
    // With the count fixed here and each number tied to its position below, every hadith is
    // present exactly once.
    if (list->size() != static_cast<std::size_t>(hadith_count)) {
        error = file + ": " + std::to_string(list->size()) + " records, there must be " + std::to_string(hadith_count);
        return std::nullopt;
    }
    std::vector<HadithRecord> records;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& j = (*list)[i];
        const std::string where = file + ": record " + std::to_string(i + 1);
        if (!j.is_object()) {
            error = where + ": not a JSON object";
            return std::nullopt;
        }
        for (const auto& [key, value] : j.items()) {
            bool known = key == number_field.name || key == title_field;
            for (const Field& f : count_fields) known = known || key == f.name;
            if (!known) {
                error = where + ": unknown field '" + key + "'";
                return std::nullopt;
            }
        }
        int values[4] = {0, 0, 0, 0};
        int number = 0;
        std::string why;
        // Looks up one field of this record and range-checks it; on failure it has already written
        // the full message to `error`, so callers just return.
        auto field = [&](const Field& f, int& out) {
            const auto it = j.find(f.name);
            if (it == j.end()) {
                error = where + ": field '" + f.name + "' is missing";
                return false;
            }
            if (!whole_in_range(*it, f, out, why)) {
                error = where + ": field '" + f.name + "': " + why;
                return false;
            }
            return true;
        };
        if (!field(number_field, number)) return std::nullopt;
        // Position i must hold number i + 1, which rules out gaps, repeats and swaps at once: if
        // the second record says 3, the message names record 2 and number 3.
        if (number != static_cast<int>(i) + 1) {
            error = where + ": field 'number': " + std::to_string(number) + ", the records must run from 1 to " +
                    std::to_string(hadith_count) + " in order";
            return std::nullopt;
        }
        for (std::size_t f = 0; f < std::size(count_fields); ++f) {
            if (!field(count_fields[f], values[f])) return std::nullopt;
        }
        const auto title = j.find(title_field);
        std::optional<TitleForm> form;
        if (title != j.end() && title->is_string()) {
            for (TitleForm t : title_forms) {
                if (title->get<std::string>() == title_form_name(t)) form = t;
            }
        }
        // A missing title form, one that is not a string and an unknown name all end up here with
        // the same message.
        if (!form) {
            error = where + ": field '" + title_field + "' must be one_line, two_lines or two_lines_small";
            return std::nullopt;
        }
        HadithRecord r;
        r.number = number;
        // The part names are derived from the hadith number, the stored count and the language, so
        // a catalogue cannot name image files of its own.
        r.arabic_parts = page_part_names(number, values[0], "ar");
        r.english_parts = page_part_names(number, values[1], "en");
        r.seconds = values[2];
        r.segments = values[3];
        r.title_form = *form;
        records.push_back(std::move(r));
    }
    return records;
}

}  // namespace content
