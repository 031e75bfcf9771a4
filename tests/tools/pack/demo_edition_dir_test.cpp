// Where `hadith-pack demo-edition DIR` writes: a table of DIR folders. Its
// own untouched source is written again, a file it wrote and the user
// deleted comes back; a file the user changed or added, a folder of the
// user's, a record it did not write or an old one without digests is
// refused with one line naming it, and the folder is left as it was.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "demo_edition.h"
#include "pack_test_support.h"

namespace {

using namespace pack_testing;

// Paths one case works with, both inside that case's own temporary folder. Files put in dir but
// outside source stand next to the edition, and the snapshot of dir covers them too.
struct Place {
    fs::path dir, source;  // the case's folder and a demo source written there
};

// One row of the table. set_up changes the fresh copy and returns the path to pass as DIR, which
// need not be source. Each string in said has to appear somewhere in the report, and then, when
// set, runs last.
struct DirCase {
    const char* name;
    std::function<fs::path(const Place&)> set_up;  // DIR as given
    bool writes;                     // written, else refused
    std::vector<std::string> said;   // each in the one line
    std::function<void(const Place&)> then = nullptr;
};

void append(const fs::path& file, const std::string& text) { write_text(file, slurp(file) + text); }

const DirCase cases[] = {
    {"AFileTheUserChanged",
     [](const Place& p) {
         append(p.source / "edition.ini", "# my note\n");
         append(p.source / "hadith/07/arabic.txt", "كلمة\n");
         return p.source;
     },
     false, {"would remove: edition.ini (changed) and hadith/07/arabic.txt (changed); move it out"}},
    {"FilesTheUserAdded",
     [](const Place& p) {
         write_text(p.source / "notes.txt", "mine");
         write_text(p.source / "hadith/01/notes.txt", "mine");
         // A folder that is wholly the user's is reported once as mine/, while a stray file inside
         // hadith/01 is named by its full path. The expected list is in path order, not the order
         // of these writes.
         write_text(p.source / "mine/a.txt", "mine");
         return p.source;
     },
     false, {"holds what hadith-pack did not make", "hadith/01/notes.txt, mine/ and notes.txt"}},
    {"AFileReplacedByALink",
     [](const Place& p) {
         write_text(p.dir / "take.wav", "mine");
         // The link can't be created while a file still has that name, so the recording goes
         // first.
         fs::remove(p.source / "hadith/02/recitation.wav");
         fs::create_symlink(p.dir / "take.wav", p.source / "hadith/02/recitation.wav");
         return p.source;
     },
     false, {"would remove: hadith/02/recitation.wav;"}},
    {"AnOldRecordWithoutDigests",
     [](const Place& p) {
         write_text(p.source / pack::demo_edition_record, "");
         return p.source;
     },
     false, {"source/.demo-edition: is not a record hadith-pack wrote (it is empty)"}},
    {"ARecordOfAnotherTool",
     [](const Place& p) {
         write_text(p.source / pack::demo_edition_record, R"({"made_by": "another tool", "files": {}})");
         return p.source;
     },
     false, {"(it does not say hadith-pack demo-edition made it)"}},
    {"AUsersFolder",
     [](const Place& p) {
         write_text(p.dir / "notes/keep.txt", "mine");
         return p.dir / "notes";
     },
     false, {"notes: is not a demo edition's source written by hadith-pack (no .demo-edition)", "would remove keep.txt"}},
    {"AUsersFile",
     [](const Place& p) {
         write_text(p.dir / "file", "mine");
         return p.dir / "file";
     },
     false, {"file: exists and is not a folder"}},

    {"ItsOwnSourceWithAFileDeleted",
     [](const Place& p) {
         fs::remove(p.source / "hadith/03/labels.txt");
         return p.source;
     },
     true, {}, [](const Place& p) { EXPECT_TRUE(fs::is_regular_file(p.source / "hadith/03/labels.txt")); }},
    {"ItsOwnSourceThroughALinkWithATrailingSlash",
     [](const Place& p) {
         fs::create_directory_symlink(p.source, p.dir / "link");
         // The slash leaves the path with an empty filename(), so DIR's name can't be read
         // straight from its last component.
         return fs::path(p.dir.string() + "/link/");
     },
     true, {},
     [](const Place& p) {
         // The link itself has to survive: the edition is written into the folder it points to,
         // not put in the link's place.
         EXPECT_TRUE(fs::is_symlink(p.dir / "link"));
         EXPECT_TRUE(fs::is_regular_file(p.source / pack::demo_edition_record));
     }},
    {"AnEmptyFolder",
     [](const Place& p) {
         // Like the user's folder above it has no record, but it holds nothing that could be lost,
         // so it is written.
         fs::create_directory(p.dir / "empty");
         return p.dir / "empty";
     },
     true, {}, [](const Place& p) { EXPECT_TRUE(fs::is_regular_file(p.dir / "empty/hadith/42/recitation.wav")); }},
};

TEST(DemoEditionDir, EachDirIsWrittenAgainOnlyWhenAllOfItIsTheWritersOwnAndUntouched) {
    TempDir good;
    std::ostringstream first;
    // The edition is generated once here and copied for each case; without it no case means
    // anything, hence the ASSERT.
    ASSERT_TRUE(pack::write_demo_edition(good.path() / "source", first)) << first.str();
    for (const DirCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const Place place{dir.path(), dir.path() / "source"};
        // Folders are created anew but files are hard links, sharing their contents with good. A
        // set_up must therefore replace a file rather than write into it, or later cases would
        // start from the altered one.
        fs::copy(good.path() / "source", place.source, fs::copy_options::recursive | fs::copy_options::create_hard_links);
        const fs::path given = c.set_up(place);
        // Taken after set_up, so the user's changes count as part of what a refusal must preserve.
        const std::string before = snapshot(dir.path());
        std::ostringstream out;
        EXPECT_EQ(pack::write_demo_edition(given, out), c.writes) << out.str();
        const std::string report = out.str();
        for (const std::string& said : c.said) EXPECT_NE(report.find(said), std::string::npos) << report;
        if (!c.writes) {
            EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << "one line:\n" << report;
            // rfind with position 0 can match only at the start, so this is a prefix test.
            EXPECT_EQ(report.rfind("hadith-pack: ", 0), 0u) << report;
            EXPECT_TRUE(snapshot(dir.path()) == before) << "the folder changed";
        }
        // Checked after refusals as well as writes, and over the whole case folder, so a temporary
        // left beside DIR is caught too.
        for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path() << " left behind";
        }
        if (c.then) c.then(place);
    }
}

}  // namespace
