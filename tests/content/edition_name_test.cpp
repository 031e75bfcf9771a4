// The edition's name as the app reads it from the pack's edition.txt for the
// media controls: a line of text is shown as it is; one that would break the
// line or turn the text around (a control or direction character) is not
// shown, and the problem names the character.
#include "content/content_pack.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/app_harness.h"

namespace {

TEST(EditionName, IsShownOnlyAsALineOfPlainText) {
    const struct {
        const char* line;
        const char* shown;  // the name read, empty when refused
        const char* problem;
    } cases[] = {
        {"Demo edition", "Demo edition", ""},
        {"\u0627\u0644\u062d\u062f\u064a\u062b\u200F", "\u0627\u0644\u062d\u062f\u064a\u062b\u200F", ""},
        {"Demo\u0085edition", "", "edition.txt: line 1 holds the control character U+0085; not shown"},
        {"Demo \u202Enoitide", "", "edition.txt: line 1 holds the control character U+202E; not shown"},
        {"Demo \u2067x", "", "edition.txt: line 1 holds the control character U+2067; not shown"},
        {"Demo\x7f", "", "edition.txt: line 1 holds the control character U+007F; not shown"},
        {"Demo\tedition", "", "edition.txt: line 1 holds the control character U+0009; not shown"},
        {"Demo \xc3", "", "edition.txt: line 1 is not UTF-8 text; not shown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        testing_support::TempDir dir;
        std::ofstream(dir.file(content::pack_edition_file), std::ios::binary) << c.line << "\n";
        std::string problem;
        EXPECT_EQ(content::read_edition_name(dir.path(), problem), c.shown);
        EXPECT_EQ(problem, c.problem);
    }
}

}  // namespace
