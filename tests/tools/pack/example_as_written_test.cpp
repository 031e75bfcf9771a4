// The example edition of docs/editions.md made as the document says, with the
// installed commands in a folder of its own: the demo edition's source written
// by hadith-pack, the example beside it, the build; and a base that cannot be
// read said in one line.
#include <gtest/gtest.h>

#include <cstdlib>

#include "content/pack_catalogue.h"
#include "demo_edition.h"
#include "pack_test_support.h"

namespace {

using namespace pack_testing;

struct Said {
    int exit_code = -1;
    std::string err;
};

// `hadith-pack ARGS` run in `folder`, its standard error kept.
Said pack_command(const fs::path& folder, const std::string& args) {
    const fs::path err = folder / "said.txt";
    const std::string command =
        "cd '" + folder.string() + "' && '" + HADITH_PACK_BIN + "' " + args + " 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    Said s{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(err)};
    fs::remove(err);
    return s;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST(ExampleAsWritten, BuildsFromAnyFolderOnTheDemoEditionHadithPackWrites) {
    TempDir dir;
    write_example(dir.path(), false);
    const Said demo = pack_command(dir.path(), "demo-edition demo-edition-source");
    ASSERT_EQ(demo.exit_code, 0) << demo.err;
    EXPECT_EQ(demo.err.find("hadith-pack:"), std::string::npos) << demo.err;
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "demo-edition-source/hadith/42/recitation.wav"));

    const Said built = pack_command(dir.path(), "build --quiet example example-pack");
    ASSERT_EQ(built.exit_code, 0) << built.err;
    std::string error;
    const auto records = content::read_pack_catalogue(slurp(dir.path() / "example-pack/catalogue.json"), error);
    ASSERT_TRUE(records) << error;
    EXPECT_EQ((*records)[0].seconds, 12);
    EXPECT_EQ((*records)[0].segments, 3);

    // Written again in place; a folder of something else is never replaced.
    EXPECT_EQ(pack_command(dir.path(), "demo-edition demo-edition-source").exit_code, 0);
    const Said refused = pack_command(dir.path(), "demo-edition example");
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find("example: is not a demo edition's source written by hadith-pack"), std::string::npos)
        << refused.err;
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "example/titles.txt"));
}

// Without its base the example's every file and key would be missing: the
// one line names the base, and the summary follows.
TEST(ExampleAsWritten, ABaseThatCannotBeReadIsSaidOnce) {
    TempDir dir;
    write_example(dir.path(), false);
    for (const char* command : {"check example", "build --quiet example example-pack"}) {
        SCOPED_TRACE(command);
        const Said said = pack_command(dir.path(), command);
        EXPECT_EQ(said.exit_code, 1);
        const std::vector<std::string> told = lines(said.err);
        ASSERT_EQ(told.size(), 2u) << said.err;
        EXPECT_EQ(told[0].rfind("edition.ini:4: base: ../demo-edition-source is not a folder", 0), 0u) << told[0];
        EXPECT_NE(told[1].find("1 problem(s)"), std::string::npos) << told[1];
    }
    EXPECT_FALSE(fs::exists(dir.path() / "example-pack"));
}

}  // namespace
