// The installed app: its version, and a DESTDIR install whose binary finds the
// installed demo pack by itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e/run_binary.h"
#include "support/app_harness.h"

#ifndef HADITH_READER_BIN
#define HADITH_READER_BIN ""
#endif

namespace {

using testing_support::TempDir;

const std::map<std::string, std::string> headless = {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}};

TEST(Installed, VersionIsTheBuildsVersion) {
    if (std::string(HADITH_READER_BIN).empty()) GTEST_SKIP() << "hadith-reader is not built";
    TempDir dir;
    const e2e::RunResult r = e2e::run_program(HADITH_READER_BIN, {"--version"}, {}, dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "hadith-reader " HADITH_VERSION "\n");
    EXPECT_TRUE(r.err.empty()) << r.err;
}

// Without --content the installed binary runs on the pack installed beside
// it, not on the build's: an image taken out of the installed copy is missed.
TEST(Installed, BinaryFindsTheInstalledPack) {
    if (std::string(HADITH_READER_BIN).empty()) GTEST_SKIP() << "hadith-reader is not built";
    TempDir dir;
    const std::string dest = dir.file("dest");
    const e2e::RunResult install = e2e::run_program(HADITH_CMAKE, {"--install", HADITH_BUILD_DIR, "--prefix", "/usr"},
                                                    {{"DESTDIR", dest}}, dir.path(), 120);
    ASSERT_EQ(install.exit_code, 0) << install.out << install.err;
    const std::string pack = dest + "/usr/share/hadith-reader/content";
    ASSERT_TRUE(std::filesystem::remove(pack + "/images/btn_quit.png"));

    std::filesystem::create_directories(dir.file("shots"));
    std::ofstream(dir.file("menu.script")) << "wait 1\nshot menu\n";
    const e2e::RunResult r =
        e2e::run_program(dest + "/usr/bin/hadith-reader",
                         {"--data-dir", dir.file("data"), "--script", dir.file("menu.script"), "--shots", dir.file("shots")},
                         headless, dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("images/btn_quit.png"), std::string::npos) << r.err;
    EXPECT_EQ(e2e::lines_of(r.err).size(), 2u) << r.err;  // the missing image and the summary
    EXPECT_TRUE(std::filesystem::exists(dir.file("shots/menu.png")));

    // The build's own binary still runs on the build's pack, which is whole.
    const e2e::RunResult built = e2e::run_program(
        HADITH_READER_BIN, {"--data-dir", dir.file("data"), "--script", dir.file("menu.script"), "--shots", dir.file("shots")},
        headless, dir.path());
    EXPECT_EQ(built.exit_code, 0) << built.err;
    EXPECT_TRUE(built.err.empty()) << built.err;
}

}  // namespace
