// hadith-web-pack: a pack put where a site serves it, with its index, and
// replaced whole when run again; a missing pack or bad arguments are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "content/pack_index.h"
#include "e2e/run_binary.h"
#include "support/app_harness.h"
#include "support/png_bytes.h"

namespace {

namespace fs = std::filesystem;

// Parent folders are made first because std::ofstream creates none. Binary mode keeps the line
// ends and PNG bytes exactly as given, and the temporary stream closes at the end of the
// statement, so the file is complete before the tool runs.
void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, so a missing output shows up as a failed
// comparison.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Width and height differ, so the 2 expected in the index can only be the height.
const std::string png_1x2 = testing_support::png_header_bytes(1, 2);

TEST(WebPack, PutsThePackWithItsIndexInPlaceAndReplacesItWhole) {
    testing_support::TempDir dir;
    const fs::path pack = fs::path(dir.path()) / "pack", out = fs::path(dir.path()) / "site" / "pack";
    write(pack / "titles.txt", "one\n");
    write(pack / "images" / "btn_menu.png", png_1x2);
    write(pack / "sounds" / "3.wav", "RIFF");
    write(pack / ".hadith-pack" / "manifest", "the builder's own");
    // Only the parent of `out` is made: the first run has to create `out` itself, the second has
    // to replace it.
    fs::create_directories(out.parent_path());

    e2e::RunResult r = e2e::run_program(HADITH_WEB_PACK_BIN, {pack.string(), out.string()}, {}, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read(out / "titles.txt"), "one\n");
    EXPECT_FALSE(fs::exists(out / ".hadith-pack"));
    const content::PackIndex index = content::parse_pack_index(read(out / content::pack_index_file));
    EXPECT_EQ(index.texts, (std::vector<std::string>{"titles.txt"}));
    ASSERT_EQ(index.images.count("btn_menu"), 1u);
    EXPECT_EQ(index.images.at("btn_menu").h, 2);
    EXPECT_EQ(index.sounds, (std::map<int, std::string>{{3, "3.wav"}}));

    // A file the pack no longer has is gone from the site too.
    fs::remove(pack / "sounds" / "3.wav");
    r = e2e::run_program(HADITH_WEB_PACK_BIN, {pack.string(), out.string()}, {}, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(fs::exists(out / "sounds" / "3.wav"));
    // The index must be rewritten along with the files, or it would still list sound 3.
    EXPECT_TRUE(content::parse_pack_index(read(out / content::pack_index_file)).sounds.empty());
    // Nothing is left beside it.
    int beside = 0;
    // The comparison adds 1 for each entry of the parent folder other than `out` itself.
    for (const auto& entry : fs::directory_iterator(out.parent_path())) beside += entry.path() != out;
    EXPECT_EQ(beside, 0);
}

TEST(WebPack, RefusesAMissingPackAndBadArgumentsWithOneLine) {
    testing_support::TempDir dir;
    const std::string missing = dir.file("no-pack");
    e2e::RunResult r = e2e::run_program(HADITH_WEB_PACK_BIN, {missing, dir.file("out")}, {}, dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "hadith-web-pack: " + missing + ": no such folder\n");
    EXPECT_FALSE(fs::exists(dir.file("out")));
    // A wrong count of arguments exits with 2, unlike the 1 for a missing folder.
    r = e2e::run_program(HADITH_WEB_PACK_BIN, {missing}, {}, dir.path());
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, "usage: hadith-web-pack PACK OUT\n");
}

}  // namespace
