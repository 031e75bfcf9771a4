// hadith-web-manifest: the site's manifest takes its theme colour from the
// edition and lists the icons painted for the site; a bad colour, no icon, an
// icon folder of no usable size, an icon name that is not UTF-8 or bad
// arguments are refused with one line, and no manifest is written; nothing
// is ever written through a link.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "e2e/run_binary.h"
#include "platform/renderer.h"
#include "support/app_harness.h"

namespace {

namespace fs = std::filesystem;

// Runs the hadith-web-manifest program on a small edition and site, then checks its exit code, its
// error output and the manifest. Site holds the temporary folder with the paths inside it; a test
// fills these through write before it calls run. The expected exit codes are 0 for a written
// manifest, 1 for input that cannot be used and 2 for wrong arguments.
void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

struct Site {
    testing_support::TempDir dir;
    // Members are initialised in the order declared: dir must come before these two, and site
    // before manifest.
    fs::path edition = fs::path(dir.path()) / "edition", site = fs::path(dir.path()) / "site";
    fs::path manifest = site / "manifest.webmanifest";

    e2e::RunResult run() const {
        return e2e::run_program(HADITH_WEB_MANIFEST_BIN, {edition.string(), site.string()}, {}, dir.path());
    }
};

std::string hex(platform::Color c) {
    // Room for '#', six hex digits and the closing zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

TEST(WebManifest, TakesTheEditionsBarColourAndListsEveryIconPainted) {
    Site s;
    write(s.edition / "edition.ini", "[colours]\nbar = #102030\n");
    // Created in another order than the expected list below, which has the smaller size first and
    // the maskable icon last.
    for (const char* icon : {"512x512/apps/reader.png", "192x192/apps/reader.png", "512x512/apps/reader-maskable.png"}) {
        write(s.site / "icons" / icon, "png");
    }
    // Not an icon of the set: neither a png in a SIZExSIZE/apps folder.
    write(s.site / "icons" / "192x192" / "apps" / "notes.txt", "");
    // A png in an apps folder, but its width and height differ, so it must stay out of the list.
    write(s.site / "icons" / "192x512" / "apps" / "reader.png", "png");

    const e2e::RunResult r = s.run();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::ifstream in(s.manifest);
    const nlohmann::json m = nlohmann::json::parse(in);
    EXPECT_EQ(m["theme_color"], "#102030");
    EXPECT_EQ(m["background_color"], hex(platform::clear_color));
    EXPECT_EQ(m["display"], "standalone");
    EXPECT_EQ(m["orientation"], "portrait");
    // nlohmann::json turns a list of string-keyed pairs into an object and the outer list into an
    // array. Key order does not matter in the comparison; the order of the icons does.
    const nlohmann::json icons = {
        {{"src", "icons/192x192/apps/reader.png"}, {"sizes", "192x192"}, {"type", "image/png"}, {"purpose", "any"}},
        {{"src", "icons/512x512/apps/reader.png"}, {"sizes", "512x512"}, {"type", "image/png"}, {"purpose", "any"}},
        {{"src", "icons/512x512/apps/reader-maskable.png"}, {"sizes", "512x512"}, {"type", "image/png"},
         {"purpose", "maskable"}},
    };
    EXPECT_EQ(m["icons"], icons);
}

TEST(WebManifest, RefusesWhatItCannotUseWithOneLineAndWritesNothing) {
    struct Case {
        const char* ini;
        const char* icon;  // under SITE/icons/, or none
        std::string said;
        bool a_loop = false;  // the icon a link to itself
    };
    const Case cases[] = {
        {"[colours]\nbar = dark\n", "192x192/apps/reader.png",
         "edition.ini:2: colours.bar 'dark' is not a colour #rrggbb or #rrggbbaa"},
        {"", nullptr, "icons: no icon painted there"},
        {"", "99999999999x99999999999/apps/reader.png", "icons/99999999999x99999999999: not an icon size (at most 16384x16384)"},
        {"", "0x0/apps/reader.png", "icons/0x0: not an icon size"},
        {"", "192x192/apps/reader-\xff\xfe.png",
         "icons/192x192/apps/reader-??.png: the name is not UTF-8 text, which a manifest cannot list"},
        {"", "192x192/apps/reader.png", "icons/192x192/apps/reader.png: missing, not an icon file", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        Site s;
        write(s.edition / "edition.ini", c.ini);
        if (c.icon) write(s.site / "icons" / c.icon, "png");
        if (c.a_loop) {
            fs::remove(s.site / "icons" / c.icon);
            fs::create_symlink(fs::path(c.icon).filename(), s.site / "icons" / c.icon);
        }
        fs::create_directories(s.site);
        const e2e::RunResult r = s.run();
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(s.manifest));
    }
    Site s;
    const e2e::RunResult r = e2e::run_program(HADITH_WEB_MANIFEST_BIN, {s.edition.string()}, {}, s.dir.path());
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, "usage: hadith-web-manifest EDITION SITE\n");
}

// The manifest is written under a name of the run's own and renamed into
// place: a link where a temporary once went, or at the manifest's own name,
// is never written through.
TEST(WebManifest, NeverWritesThroughALink) {
    for (const char* link : {"manifest.webmanifest.tmp", "manifest.webmanifest"}) {
        SCOPED_TRACE(link);
        Site s;
        write(s.edition / "edition.ini", "");
        write(s.site / "icons" / "192x192" / "apps" / "reader.png", "png");
        write(fs::path(s.dir.path()) / "users.txt", "mine");
        fs::create_symlink(fs::path(s.dir.path()) / "users.txt", s.site / link);
        const e2e::RunResult r = s.run();
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::ifstream users(fs::path(s.dir.path()) / "users.txt");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(users), {}), "mine");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(s.manifest)));
        std::ifstream in(s.manifest);
        EXPECT_EQ(nlohmann::json::parse(in)["icons"].size(), 1u);
        for (const auto& e : fs::directory_iterator(s.site)) {
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path() << " left behind";
        }
    }
}

}  // namespace
