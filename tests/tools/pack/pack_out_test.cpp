// Where a build writes: a table of OUT folders. A source, a base or the
// user's own files inside OUT are never deleted, a record hadith-pack did not
// write is refused, and OUT through a link or with a trailing '/' is built
// beside the folder it leads to and swapped in there.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <sstream>

#include "pack_test_support.h"

namespace {

using namespace pack_testing;
using json = nlohmann::json;

// The folders of one case: the source, and a copy of a good pack built from it.
struct Place {
    fs::path dir, source, pack;
};

// What a case hands to build. OUT is kept as the case spells it, through a link or with a trailing
// '/', since that spelling is what many of the cases are about.
struct Command {
    fs::path source, out;
};

// One row of the table: set_up arranges the folders and returns the build to run, and the other
// fields say what must hold afterwards.
struct OutCase {
    const char* name;
    std::function<Command(const Place&)> set_up;
    bool builds;                     // exit 0, else non-zero
    std::vector<std::string> said;   // each in the report
    std::vector<std::string> kept;   // paths under the case's folder that must still exist
    // Further checks after the build, for what kept cannot express, such as a file that must not
    // exist or a changed title. Left out, it is an empty function and is not called.
    std::function<void(const Place&)> then = nullptr;
};

std::string edition_on(const fs::path& base) { return "[edition]\nbase = " + base.string() + "\n"; }

// A source whose first title differs from the pack's, so that a build has work to do.
void retitle(const Place& p) {
    // Replaces the text up to the first line end and keeps the line end, so the other titles stay
    // on their own lines.
    std::string titles = slurp(p.source / "titles.txt");
    write_text(p.source / "titles.txt", titles.replace(0, titles.find('\n'), "A title changed"));
}

// True only if the whole first line is the new title, as the line end is part of the match. This
// shows that a build really wrote the pack and did not just exit 0.
bool has_new_title(const fs::path& pack) { return slurp(pack / "titles.txt").rfind("A title changed\n", 0) == 0; }

// Changes one thing in a good record and writes it back as valid JSON, so that a refusal can only
// come from that change.
void edit_record(const fs::path& pack, const std::function<void(json&)>& edit) {
    json record = json::parse(slurp(pack / ".hadith-pack"));
    edit(record);
    write_text(pack / ".hadith-pack", record.dump());
}

// The refused cases come first and those that build follow after the blank line. The texts in said
// are parts of the report, while the paths in kept start from the case's folder.
const OutCase cases[] = {
    {"SourceInsideOut",
     [](const Place& p) {
         fs::copy(p.source, p.pack / "ed", fs::copy_options::recursive);
         write_text(p.pack / "ed/edition.ini", slurp(p.pack / "ed/edition.ini") + "# changed\n");
         return Command{p.pack / "ed", p.pack};
     },
     false, {"the source", "ed lies inside it"}, {"pack/ed/edition.ini", "pack/ed/hadith/01/arabic.txt"}},
    {"BaseInsideOut",
     [](const Place& p) {
         fs::copy(p.source, p.pack / "base", fs::copy_options::recursive);
         // Seen from the folder ed, ../pack/base is the copy just made inside OUT. The source
         // itself lies outside OUT, so only following its base can find the danger.
         write_text(p.dir / "ed/edition.ini", edition_on("../pack/base"));
         return Command{p.dir / "ed", p.pack};
     },
     false, {"the base edition", "base lies inside it"}, {"pack/base/edition.ini", "pack/base/titles.txt"}},
    {"OutTheSourceItself", [](const Place& p) { return Command{p.source, p.dir / "mirror/"}; }, false,
     {"mirror: the source", "mirror is this folder"}, {"mirror/edition.ini", "mirror/hadith/01/arabic.txt"}},
    {"OutInsideTheSourceThroughALink",
     [](const Place& p) {
         // srclink/pack is really source/pack, though its spelling does not begin with the
         // source's path. Comparing the paths as text would miss it.
         fs::create_directory_symlink(p.source, p.dir / "srclink");
         return Command{p.source, p.dir / "srclink/pack"};
     },
     false, {"cannot be written inside its source"}, {}, [](const Place& p) { EXPECT_FALSE(fs::exists(p.source / "pack")); }},
    {"OutInsideABase",
     [](const Place& p) {
         write_text(p.dir / "ed/edition.ini", edition_on(p.source));
         return Command{p.dir / "ed", p.source / "pack"};
     },
     false, {"cannot be written inside its base edition"}, {}, [](const Place& p) { EXPECT_FALSE(fs::exists(p.source / "pack")); }},
    {"UsersOwnFilesInOut",
     [](const Place& p) {
         // These are a file at the top, a folder of the user's own and a file among the pack's own
         // pictures. The message names the folder once, as mine/, but the picture by its full
         // path, since images/ itself belongs to the pack.
         write_text(p.pack / "NOTES.txt", "mine");
         write_text(p.pack / "mine/a.txt", "mine");
         write_text(p.pack / "images/mine.png", "mine");
         retitle(p);
         return Command{p.source, p.pack};
     },
     false, {"which a build would remove: NOTES.txt, images/mine.png and mine/"},
     {"pack/NOTES.txt", "pack/mine/a.txt", "pack/images/mine.png"}},
    {"EmptyRecord",
     [](const Place& p) {
         // An empty file is not JSON, so the name .hadith-pack alone does not make this folder a
         // pack. The record is then listed among the files a build would remove.
         write_text(p.dir / "fake/.hadith-pack", "");
         write_text(p.dir / "fake/a.txt", "mine");
         return Command{p.source, p.dir / "fake"};
     },
     false, {"fake/.hadith-pack: is not a record hadith-pack wrote (it is not JSON)", "would remove .hadith-pack and a.txt"},
     {"fake/a.txt"}},
    {"RecordOfAnotherTool",
     [](const Place& p) {
         edit_record(p.pack, [](json& r) { r["made_by"] = "another tool"; });
         return Command{p.source, p.pack};
     },
     false, {"(it does not say hadith-pack made it)"}, {"pack/images/btn_start.png"}},
    {"RecordCutShort",
     [](const Place& p) {
         edit_record(p.pack, [](json& r) { r.erase("interface_files"); });
         return Command{p.source, p.pack};
     },
     false, {"is not a record hadith-pack wrote (it is not hadith-pack's record: key 'interface_files' not found)"},
     {"pack/images/btn_start.png"}},
    {"RecordNamingAFileOutsideThePack",
     [](const Place& p) {
         // From inside the pack, ../NOTES.txt is exactly this file. If the record's list were
         // followed without a check, the file would be taken for one of the pack's own.
         write_text(p.dir / "NOTES.txt", "mine");
         edit_record(p.pack, [](json& r) { r["files"].push_back("../NOTES.txt"); });
         return Command{p.source, p.pack};
     },
     false, {"names a file outside the pack, ../NOTES.txt"}, {"NOTES.txt", "pack/titles.txt"}},
    {"FolderWithoutRecord",
     [](const Place& p) {
         write_text(p.dir / "notes/keep.txt", "mine");
         return Command{p.source, p.dir / "notes"};
     },
     false, {"is not a pack made by hadith-pack (no .hadith-pack); a build would remove keep.txt"}, {"notes/keep.txt"}},
    {"OutIsAFile",
     [](const Place& p) {
         write_text(p.dir / "file", "mine");
         return Command{p.source, p.dir / "file"};
     },
     false, {"file: exists and is not a folder"}, {"file"}},
    {"LoopOfLinks",
     [](const Place& p) {
         // a leads to b and b back to a, so following the links never reaches a folder. The first
         // link can be made before b exists, since a link's target need not be there.
         fs::create_symlink(p.dir / "b", p.dir / "a");
         fs::create_symlink(p.dir / "a", p.dir / "b");
         return Command{p.source, p.dir / "a"};
     },
     false, {"a: its links cannot be followed"}, {}},

    {"OutALinkToThePack",
     [](const Place& p) {
         fs::create_directory_symlink(p.pack, p.dir / "packlink");
         retitle(p);
         return Command{p.source, p.dir / "packlink"};
     },
     true, {}, {},
     [](const Place& p) {
         // The link must still be a link: swapping the new pack in at the link's own name would
         // replace it and leave the real folder with the old title.
         EXPECT_TRUE(fs::is_symlink(p.dir / "packlink"));
         EXPECT_TRUE(has_new_title(p.pack));
     }},
    {"OutALinkToAFolderNotYetMade",
     [](const Place& p) {
         // The relative target is taken from the link's own folder, so packlink leads to later
         // beside it, which does not exist when the build starts.
         fs::create_directory_symlink("later", p.dir / "packlink");
         return Command{p.source, p.dir / "packlink"};
     },
     true, {}, {},
     [](const Place& p) {
         EXPECT_TRUE(fs::is_symlink(p.dir / "packlink"));
         EXPECT_TRUE(fs::is_regular_file(p.dir / "later/.hadith-pack"));
     }},
    {"NewOutWithATrailingSlash", [](const Place& p) { return Command{p.source, p.dir.string() + "/newpack/"}; }, true, {},
     {"newpack/.hadith-pack", "newpack/titles.txt"}},
    {"OutWithATrailingSlash",
     [](const Place& p) {
         // With the '/' at its end the path has an empty last name, so a name for a folder beside
         // OUT cannot simply be formed from it.
         retitle(p);
         return Command{p.source, p.pack.string() + "/"};
     },
     true, {}, {}, [](const Place& p) { EXPECT_TRUE(has_new_title(p.pack)); }},
    {"RecordMadeBeforeRecordsListedEveryFile",
     [](const Place& p) {
         // A record without the files list is still accepted, unlike one without interface_files,
         // which is refused above. The new title then shows that the pack was built again.
         edit_record(p.pack, [](json& r) { r.erase("files"); });
         retitle(p);
         return Command{p.source, p.pack};
     },
     true, {}, {}, [](const Place& p) { EXPECT_TRUE(has_new_title(p.pack)); }},
};

// Builds one good pack, then gives each case its own source and a hard-linked copy of that pack,
// so the full build of all the pages is not repeated for every row.
TEST(PackOut, EachOutIsRefusedWithWhatItHoldsOrBuiltWhereItLeads) {
    TempDir good;
    const fs::path good_pack = good.path() / "pack";
    std::string report;
    ASSERT_EQ(build(mirror_demo_source(good.path()), good_pack, &report).exit_code, 0) << report;
    for (const OutCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const Place place{dir.path(), mirror_demo_source(dir.path()), dir.path() / "pack"};
        fs::copy(good_pack, place.pack, fs::copy_options::recursive | fs::copy_options::create_hard_links);
        const Command command = c.set_up(place);
        // Taken after set_up, so the user's files and the edited record are part of what a refused
        // build has to leave unchanged.
        const std::string before = snapshot(place.pack);
        const pack::BuildSummary s = build(command.source, command.out, &report);
        EXPECT_EQ(s.exit_code == 0, c.builds) << report;
        for (const std::string& said : c.said) EXPECT_NE(report.find(said), std::string::npos) << report;
        // A refusal is a single line, and it must come before anything in the pack is touched.
        if (!c.builds) {
            EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << "one line:\n" << report;
            EXPECT_TRUE(snapshot(place.pack) == before) << "the pack changed";
        }
        for (const std::string& k : c.kept) EXPECT_TRUE(fs::exists(dir.path() / k)) << k << " is gone";
        // Looks through the whole case folder, since OUT may lead elsewhere than its name says.
        // The iterator does not follow links to folders, so the loop of links does no harm here.
        for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path() << " left behind";
        }
        if (c.then) c.then(place);
    }
}

}  // namespace

namespace {

// A disk that fills during the build, as a limit on the size of the files the
// binary writes (the signal that limit sends ignored, as a full disk sends none).
struct WriteFailure {
    const char* name;
    // bash counts ulimit -f in units of 1024 bytes, so 4 stops a file at 4096 bytes and 1024 at 1
    // MiB.
    int limit_kib;
    bool over_a_pack;  // OUT holds a good pack, to be built again for a new title
    const char* file;  // the start of the file named
};

// The limit picks which file fails. At 4 KiB a picture is already too large; at 1 MiB the pictures
// have to fit for a sound to be the first to fail.
const WriteFailure write_failures[] = {
    {"APagePictureOfANewPack", 4, false, "images/"},
    {"ASoundOfANewPack", 1024, false, "sounds/"},
    {"AnInterfacePictureOverAPack", 4, true, "images/"},
};

TEST(PackOut, AFullDiskDuringABuildNamesTheFileAndLeavesOutAsItWas) {
    for (const WriteFailure& w : write_failures) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        const Place place{dir.path(), mirror_demo_source(dir.path()), dir.path() / "pack"};
        if (w.over_a_pack) {
            fs::copy(HADITH_DEMO_CONTENT, place.pack, fs::copy_options::recursive | fs::copy_options::create_hard_links);
            retitle(place);
        }
        // For a new pack OUT does not exist yet, so the comparison at the end asks that nothing
        // has appeared there.
        const std::string before = snapshot(place.pack);
        // An ignored signal and a file limit both survive exec, so they must be set in the shell
        // before the binary takes its place. With XFSZ ignored, a write past the limit returns an
        // error the binary can report, where the signal would have ended it. The limit holds for
        // err as well, which a short report stays under.
        const std::string run = without_suppression_list() + "bash -c \"trap '' XFSZ; ulimit -f " +
                                std::to_string(w.limit_kib) + "; exec " + HADITH_PACK_BIN + " build --quiet" +
                                (w.over_a_pack ? " --built-in-catalogue " : " ") + place.source.string() + " " +
                                place.pack.string() + "\" 2>" + (dir.path() / "err").string();
        EXPECT_NE(std::system(run.c_str()), 0);
        // The font library may say on its own that it cannot write its cache.
        const std::string report = slurp(dir.path() / "err");
        // Only lines with the tool's own prefix are counted, so a message from the font library
        // does not upset the count.
        std::vector<std::string> lines;
        std::istringstream in(report);
        for (std::string l; std::getline(in, l);) {
            if (l.rfind("hadith-pack: ", 0) == 0) lines.push_back(l);
        }
        // Stops the test here if there is no such line, because lines[0] is read next.
        ASSERT_EQ(lines.size(), 1u) << report;
        EXPECT_EQ(lines[0].rfind(std::string("hadith-pack: ") + w.file, 0), 0u) << report;
        EXPECT_NE(report.find(": cannot be written ("), std::string::npos) << report;
        EXPECT_NE(report.find(place.pack.string() + " is left as it was"), std::string::npos) << report;
        EXPECT_TRUE(snapshot(place.pack) == before) << "OUT changed";
        // A build's temporary folder is made beside OUT, which here is directly in the case's
        // folder, so looking one level deep is enough.
        for (const auto& e : fs::directory_iterator(dir.path())) {
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path() << " left behind";
        }
    }
}

}  // namespace
