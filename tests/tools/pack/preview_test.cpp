// The contact sheet holds a pack's pictures to the app's own size rule, read
// from each header before a pixel is decoded: a page or an overlay the app
// would refuse is a red band on the sheet and a line naming it and its size,
// never decoded (a 16384 x 16384 page would take a gigabyte).
#include <gtest/gtest.h>

#include <sstream>

#include "pack_test_support.h"
#include "preview.h"
#include "support/png_bytes.h"

namespace {

using namespace pack_testing;

struct SizeCase {
    const char* name;
    const char* image;      // under images/, replaced
    std::string bytes;      // what it becomes
    const char* said;       // after the file's name
};

const SizeCase cases[] = {
    {"APageTooLargeToDecode", "hadith01_ar.png", testing_support::png_header_bytes(16384, 16384),
     "16384x16384 px; a page is at most 720x10240"},
    {"APageWiderThanTheScreen", "hadith01_en.png", testing_support::png_bytes(721, 200),
     "721x200 px; a page is at most 720x10240"},
    {"AnOverlayTallerThanAnyPage", "highlight101.png", testing_support::png_header_bytes(720, 20000),
     "720x20000 px; an overlay is at most 720x10240"},
};

TEST(Preview, APictureTheAppWouldRefuseIsNamedAndNeverDecoded) {
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path pack = dir.path() / "pack", sheet = dir.path() / "sheet.png";
        fs::copy(HADITH_DEMO_CONTENT, pack, fs::copy_options::recursive | fs::copy_options::create_hard_links);
        write_text(pack / "images" / c.image, c.bytes);
        std::ostringstream report;
        EXPECT_EQ(pack::preview_pack(pack, sheet, report), 1);
        const std::string said = (pack / "images" / c.image).string() + ": " + c.said + "\n";
        EXPECT_NE(report.str().find(said), std::string::npos) << report.str();
        EXPECT_NE(report.str().find("1 pictures of the pack cannot be drawn"), std::string::npos) << report.str();
        // The rest of the sheet is drawn all the same.
        const Image drawn(sheet);
        ASSERT_TRUE(drawn.ok());
        EXPECT_GT(drawn.h(), 1000);
    }
}

}  // namespace
