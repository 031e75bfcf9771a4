// The pack's own catalogue file: what the builder writes reads back, and every
// record outside the app's rules is refused with one line naming it.
#include <gtest/gtest.h>

#include <string>

#include "content/catalogue.h"
#include "content/pack_catalogue.h"

namespace {

// Checks the pack's catalogue text in both directions. The built-in table is written out by
// write_pack_catalogue and must read back the same, record by record. For refusals that need a
// nearly good file, that text is damaged in one place by with or first_with; read_pack_catalogue
// must then return nothing and begin its message with the expected words. So these cases depend on
// the writer's exact spacing and key order.
std::string built_in_text() { return content::write_pack_catalogue(content::Catalogue().all()); }

// The built-in table's text with the first `from` replaced by `to`.
std::string with(const std::string& from, const std::string& to) {
    std::string text = built_in_text();
    const std::size_t at = text.find(from);
    // EXPECT, not ASSERT, since ASSERT returns without a value and this function must return one.
    // On a miss the text comes back unchanged, and the case that asked for it then fails too, as
    // the good text is accepted.
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(PackCatalogue, TheBuiltInTableReadsBackAsItIs) {
    std::string error;
    const auto read = content::read_pack_catalogue(built_in_text(), error);
    ASSERT_TRUE(read) << error;
    const content::Catalogue table;
    // The sizes must match before the loop indexes both tables by i.
    ASSERT_EQ(read->size(), table.all().size());
    for (std::size_t i = 0; i < read->size(); ++i) {
        const content::HadithRecord &a = (*read)[i], &b = table.all()[i];
        EXPECT_EQ(a.number, b.number);
        EXPECT_EQ(a.arabic_parts, b.arabic_parts) << a.number;
        EXPECT_EQ(a.english_parts, b.english_parts) << a.number;
        EXPECT_EQ(a.seconds, b.seconds) << a.number;
        EXPECT_EQ(a.segments, b.segments) << a.number;
        EXPECT_EQ(a.title_form, b.title_form) << a.number;
    }
}

TEST(PackCatalogue, RefusesWhatBreaksTheRulesNamingRecordAndField) {
    // Record 1 exactly as the writer puts it: keys in alphabetical order and no spaces. If either
    // changes, with reports that it cannot find this text.
    const std::string first = R"({"arabic_parts":1,"english_parts":1,"number":1,"seconds":47,"segments":6,"title_form":"one_line"})";
    // Edits a copy of record 1, then puts it in place of the original in the full text. Searching
    // the whole table for a bare field would make the result depend on which record has it first.
    auto first_with = [&](const std::string& from, const std::string& to) {
        std::string r = first;
        return with(first, r.replace(r.find(from), from.size(), to));
    };
    // Removing record 1 leaves 41 records that start at number 2, and the count is what gets
    // reported, not the order. 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit
    // number; it is still read and fails on the range. The last case is one blank over the limit
    // of 65536, and the size is what the message names, although blanks alone are no JSON either.
    const struct {
        const char* name;
        std::string text;
        const char* error;
    } cases[] = {
        {"not json", "{\"format\": 1, \"hadith\": [", "catalogue.json: not JSON"},
        {"not an object", "[1, 2]", "catalogue.json: not a JSON object"},
        {"other format", with("\"format\": 1", "\"format\": 2"), "catalogue.json: field 'format' must be 1"},
        {"unknown top field", with("\"format\": 1", "\"format\": 1, \"extra\": 0"), "catalogue.json: unknown field 'extra'"},
        {"41 records", with(first + ",", ""), "catalogue.json: 41 records, there must be 42"},
        {"four parts", first_with("\"arabic_parts\":1", "\"arabic_parts\":4"),
         "catalogue.json: record 1: field 'arabic_parts': 4 is not from 1 to 3"},
        {"no translation part", first_with("\"english_parts\":1", "\"english_parts\":0"),
         "catalogue.json: record 1: field 'english_parts': 0 is not from 1 to 3"},
        {"no segment", first_with("\"segments\":6", "\"segments\":0"),
         "catalogue.json: record 1: field 'segments': 0 is not from 1 to 99"},
        {"100 segments", first_with("\"segments\":6", "\"segments\":100"),
         "catalogue.json: record 1: field 'segments': 100 is not from 1 to 99"},
        {"no length", first_with("\"seconds\":47", "\"seconds\":0"),
         "catalogue.json: record 1: field 'seconds': 0 is not from 1 to 86400"},
        {"length a fraction", first_with("\"seconds\":47", "\"seconds\":47.5"),
         "catalogue.json: record 1: field 'seconds': must be a whole number"},
        {"length a string", first_with("\"seconds\":47", "\"seconds\":\"47\""),
         "catalogue.json: record 1: field 'seconds': must be a whole number"},
        {"missing field", first_with(",\"segments\":6", ""), "catalogue.json: record 1: field 'segments' is missing"},
        {"unknown title form", first_with("\"one_line\"", "\"three_lines\""),
         "catalogue.json: record 1: field 'title_form' must be one_line, two_lines or two_lines_small"},
        {"unknown record field", first_with("\"number\":1", "\"number\":1,\"colour\":3"),
         "catalogue.json: record 1: unknown field 'colour'"},
        {"out of order", first_with("\"number\":1", "\"number\":2"),
         "catalogue.json: record 1: field 'number': 2, the records must run from 1 to 42 in order"},
        // Numbers no double or whole number holds: refused like any other bad catalogue.
        {"format past a double", with("\"format\": 1", "\"format\": 1e400"), "catalogue.json: not JSON the app can read"},
        {"length past a double", first_with("\"seconds\":47", "\"seconds\":-1e400"),
         "catalogue.json: not JSON the app can read"},
        {"length past a signed whole", first_with("\"seconds\":47", "\"seconds\":18446744073709551615"),
         "catalogue.json: record 1: field 'seconds': 18446744073709551615 is not from 1 to 86400"},
        {"format past every whole", with("\"format\": 1", "\"format\": 18446744073709551616"),
         "catalogue.json: field 'format' must be 1"},
        {"too large", std::string(content::max_pack_catalogue_bytes + 1, ' '), "catalogue.json: 65537 bytes is too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(content::read_pack_catalogue(c.text, error));
        // rfind with position 0 tests for a prefix, so details may follow the expected words.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

}  // namespace
