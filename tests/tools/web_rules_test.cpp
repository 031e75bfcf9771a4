// hadith-web-rules: what the page may read of a pack, written from the app's
// own values, so that the page and the app hold one rule; a missing site or
// bad arguments are refused with one line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "content/content_pack.h"
#include "content/image_rules.h"
#include "content/pack_index.h"
#include "e2e/run_binary.h"
#include "support/app_harness.h"

namespace {

namespace fs = std::filesystem;

TEST(WebRules, WritesTheAppsOwnValuesForThePage) {
    testing_support::TempDir dir;
    const e2e::RunResult r = e2e::run_program(HADITH_WEB_RULES_BIN, {dir.path()}, {}, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::ifstream in(fs::path(dir.path()) / "pack_rules.js");
    const std::string script(std::istreambuf_iterator<char>(in), {});
    const std::string opening = "const packRules = Object.freeze(";
    const std::size_t at = script.find(opening);
    ASSERT_NE(at, std::string::npos) << script;
    const std::size_t from = at + opening.size();
    const nlohmann::json rules = nlohmann::json::parse(script.substr(from, script.rfind(");") - from));
    EXPECT_EQ(rules.at("indexFile"), content::pack_index_file);
    EXPECT_EQ(rules.at("textFiles").get<std::vector<std::string>>(), content::pack_text_files());
    EXPECT_EQ(rules.at("textBytes"), content::max_pack_text_bytes);
    EXPECT_EQ(rules.at("pngHeaderBytes"), content::png_header_bytes);
    // Its temporary is not left beside it.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find("pack_rules.js."), std::string::npos) << entry.path();
}

TEST(WebRules, RefusesAMissingSiteAndBadArgumentsWithOneLine) {
    testing_support::TempDir dir;
    const std::string missing = dir.file("no-site");
    e2e::RunResult r = e2e::run_program(HADITH_WEB_RULES_BIN, {missing}, {}, dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "hadith-web-rules: " + missing + ": no such folder\n");
    r = e2e::run_program(HADITH_WEB_RULES_BIN, {}, {}, dir.path());
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, "usage: hadith-web-rules SITE\n");
}

}  // namespace
