// The installed app: its version, a DESTDIR install whose binary finds the
// installed demo pack by itself, and every installed program's command line
// and man page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "e2e/run_binary.h"
#include "support/app_harness.h"

#ifndef HADITH_READER_BIN
#define HADITH_READER_BIN ""
#endif

namespace {

using testing_support::TempDir;

const std::map<std::string, std::string> headless = {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}};

// The build installed under `prefix` into dir/dest, as packagers do; the
// staged prefix, or "" (the test failed) when the install did not work.
std::string install_into(const TempDir& dir, const std::string& prefix) {
    const std::string dest = dir.file("dest");
    const e2e::RunResult install = e2e::run_program(HADITH_CMAKE, {"--install", HADITH_BUILD_DIR, "--prefix", prefix},
                                                    {{"DESTDIR", dest}}, dir.path(), 120);
    EXPECT_EQ(install.exit_code, 0) << install.out << install.err;
    return install.exit_code == 0 ? dest + prefix : "";
}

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
    const std::string staged = install_into(dir, "/usr");
    ASSERT_FALSE(staged.empty());
    const std::string pack = staged + "/share/hadith-reader/content";
    ASSERT_TRUE(std::filesystem::remove(pack + "/images/btn_quit.png"));

    std::filesystem::create_directories(dir.file("shots"));
    std::ofstream(dir.file("menu.script")) << "wait 1\nshot menu\n";
    const e2e::RunResult r =
        e2e::run_program(staged + "/bin/hadith-reader",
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

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The options a text names: every --word in it.
std::set<std::string> options_in(const std::string& text) {
    static const std::regex option("--[a-z][a-z-]*");
    std::set<std::string> found;
    for (std::sregex_iterator i(text.begin(), text.end(), option), end; i != end; ++i) found.insert(i->str());
    return found;
}

// Each program in bin answers --help and --version on its standard output
// and exits 0, refuses an unknown option with one line and exit 2, and its
// man page (as configured, before it is compressed) tells every option its
// --help lists.
TEST(Installed, EveryProgramHasHelpAndVersionAndAManPageOfItsOptions) {
    if (std::string(HADITH_READER_BIN).empty()) GTEST_SKIP() << "hadith-reader is not built";
    TempDir dir;
    const std::string staged = install_into(dir, "/usr");
    ASSERT_FALSE(staged.empty());
    std::set<std::string> programs;
    for (const auto& e : std::filesystem::directory_iterator(staged + "/bin")) programs.insert(e.path().filename());
    EXPECT_TRUE(programs.count("hadith-reader") && programs.count("hadith-content-check")) << programs.size();
    for (const std::string& name : programs) {
        SCOPED_TRACE(name);
        const std::string bin = staged + "/bin/" + name;
        EXPECT_TRUE(std::filesystem::exists(staged + "/share/man/man1/" + name + ".1.gz"));

        const e2e::RunResult help = e2e::run_program(bin, {"--help"}, headless, dir.path());
        EXPECT_EQ(help.exit_code, 0) << help.err;
        EXPECT_EQ(help.out.rfind("usage: " + name, 0), 0u) << help.out;
        EXPECT_TRUE(help.err.empty()) << help.err;

        const e2e::RunResult version = e2e::run_program(bin, {"--version"}, headless, dir.path());
        EXPECT_EQ(version.exit_code, 0) << version.err;
        EXPECT_EQ(version.out, name + " " HADITH_VERSION "\n");

        const e2e::RunResult bad = e2e::run_program(bin, {"--no-such-option"}, headless, dir.path());
        EXPECT_EQ(bad.exit_code, 2);
        EXPECT_TRUE(bad.out.empty()) << bad.out;
        ASSERT_EQ(e2e::lines_of(bad.err).size(), 1u) << bad.err;
        EXPECT_NE(bad.err.find("--no-such-option"), std::string::npos) << bad.err;

        // Man pages write a hyphen as \-.
        const std::string man =
            std::regex_replace(slurp(std::string(HADITH_BUILD_DIR) + "/packaging/" + name + ".1"), std::regex(R"(\\-)"), "-");
        ASSERT_FALSE(man.empty());
        const std::set<std::string> in_man = options_in(man);
        for (const std::string& option : options_in(help.out)) EXPECT_TRUE(in_man.count(option)) << option;
    }
}

// The user documents are installed, and the pack tool's --help names the
// installed one; files only the Debian package needs stay out of a prefix.
TEST(Installed, UserDocsAreInstalledWhereThePackToolPointsAndNothingOnlyThePackageNeeds) {
    if (std::string(HADITH_READER_BIN).empty()) GTEST_SKIP() << "hadith-reader is not built";
    TempDir dir;
    const std::string staged = install_into(dir, "/opt/hr");
    ASSERT_FALSE(staged.empty());
    const std::string docs = staged + "/share/doc/hadith-reader/";
    for (const char* doc : {"editions.md", "platforms.md"}) EXPECT_TRUE(std::filesystem::is_regular_file(docs + doc)) << doc;
    EXPECT_FALSE(std::filesystem::exists(staged + "/share/lintian"));

    const std::string pack = staged + "/bin/hadith-pack";
    if (!std::filesystem::exists(pack)) GTEST_SKIP() << "the build has no hadith-pack";
    const e2e::RunResult help = e2e::run_program(pack, {"--help"}, {}, dir.path());
    ASSERT_EQ(help.exit_code, 0) << help.err;
    EXPECT_NE(help.out.find("described in " + docs + "editions.md.\n"), std::string::npos) << help.out;
}

}  // namespace
