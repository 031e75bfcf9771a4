// Swapping a generated pack into place: whole old or whole new, no leftovers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "pack_folder.h"

namespace fs = std::filesystem;

namespace {

// Calls tools::replace_folder on folders under a temporary root and checks what is left on disk.
// Every test gets a root of its own, removed with its contents afterwards; make fills a folder
// with one file whose name tells the old pack from the new.
class PackFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pack_folder_XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in place, so it needs a writable buffer, and root_ can be
        // set only after the call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }
    void make(const fs::path& dir, const std::string& file) {
        fs::create_directories(dir);
        std::ofstream(dir / file) << file;
    }
    fs::path root_;
};

TEST_F(PackFolder, ReplacesAnOldPackWhole) {
    make(root_ / "pack", "old.txt");
    make(root_ / "pack.tmp", "new.txt");
    ASSERT_TRUE(tools::replace_folder(root_ / "pack.tmp", root_ / "pack"));
    EXPECT_TRUE(fs::exists(root_ / "pack" / "new.txt"));
    EXPECT_FALSE(fs::exists(root_ / "pack" / "old.txt"));
    // Only the pack is left: neither the temporary nor the old folder.
    int entries = 0;
    // The pack adds 1 and anything else 100: one leftover gives 101, a missing pack 0, so only the
    // pack alone gives 1.
    for (const auto& e : fs::directory_iterator(root_)) entries += e.path().filename() != "pack" ? 100 : 1;
    EXPECT_EQ(entries, 1);
}

TEST_F(PackFolder, PutsTheFirstPackInPlace) {
    make(root_ / "pack.tmp", "new.txt");
    ASSERT_TRUE(tools::replace_folder(root_ / "pack.tmp", root_ / "pack"));
    EXPECT_TRUE(fs::exists(root_ / "pack" / "new.txt"));
    EXPECT_FALSE(fs::exists(root_ / "pack.tmp"));
}

TEST_F(PackFolder, KeepsTheOldPackWhenThereIsNoNewOne) {
    make(root_ / "pack", "old.txt");
    EXPECT_FALSE(tools::replace_folder(root_ / "missing.tmp", root_ / "pack"));
    EXPECT_TRUE(fs::exists(root_ / "pack" / "old.txt"));
}

}  // namespace
