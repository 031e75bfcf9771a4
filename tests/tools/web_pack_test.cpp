// hadith-web-pack: a pack put where a site serves it, with its index, and
// replaced whole when run again; a missing pack or bad arguments are refused.
// A table of OUT folders: the user's folders and files, a folder holding the
// pack, the pack itself and a folder inside it are never replaced, as
// hadith-pack build's OUT is not. A table of what a pack may hold: only its
// own files are copied, never through a link out of it, and a FIFO, a device
// or a link to a folder is refused with one line naming it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <sys/stat.h>

#include "content/pack_index.h"
#include "e2e/run_binary.h"
#include "support/app_harness.h"
#include "support/files.h"
#include "support/png_bytes.h"

namespace {

namespace fs = std::filesystem;

using testing_support::read;
using testing_support::write;

// Only a PNG header, with no pixels behind it: the plain copy takes the file as it is and reads
// just the size for the index. Width and height differ, so a test that expects h to be 2 would
// notice the two being swapped.
const std::string png_1x2 = testing_support::png_header_bytes(1, 2);

// A small pack: what the app reads before its first frame, an image and a sound.
void write_pack(const fs::path& pack) {
    // This file is what makes the folder a pack: the case AFolderThatIsNoPack is refused for
    // having no titles.txt.
    write(pack / "titles.txt", "one\n");
    // The index is expected to list the four layouts in this same order, after titles.txt.
    for (const char* screen : {"menu", "reader", "intro", "contact"}) {
        write(pack / "layouts" / (std::string(screen) + ".layout"), "btn_menu 0 0\n");
    }
    write(pack / "images" / "btn_menu.png", png_1x2);
    write(pack / "sounds" / "3.wav", "RIFF");
    // Stands for the builder's private record. It is part of the pack folder but must not reach
    // the site, which the first test checks.
    write(pack / ".hadith-pack" / "manifest", "the builder's own");
}

// The run's own files (its output) go to the folder above `dir`, the case's.
e2e::RunResult web_pack(const fs::path& dir, const fs::path& pack, const fs::path& out, int timeout_seconds = 60) {
    // The folder above is used because the table tests compare snapshots of `dir` taken before and
    // after the run. Output files written inside it would look like a change the tool had made.
    return e2e::run_program(HADITH_WEB_PACK_BIN, {pack.string(), out.string()}, {}, dir.parent_path().string(),
                            timeout_seconds);
}

// Every entry under `dir`, never through a link: its path, its type, a
// link's target and a small file's bytes, one a line.
std::string snapshot(const fs::path& dir) {
    // Two snapshots are compared as whole strings, so an added, removed, retyped or rewritten
    // entry makes them differ. The iterator does not enter linked folders by default, so links
    // that lead back to their own folder end here as single lines.
    std::ostringstream out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // The status of the link itself, not of what it leads to; otherwise a link replaced by a
        // copy of its target would go unnoticed.
        const fs::file_type type = it->symlink_status(ec).type();
        out << it->path().lexically_relative(dir).string() << " " << static_cast<int>(type);
        if (type == fs::file_type::symlink) out << " -> " << fs::read_symlink(it->path(), ec).string();
        // Only regular files are read. Opening a FIFO that nobody writes to would block the test,
        // and one of the held cases puts a FIFO in the pack.
        if (type == fs::file_type::regular) out << " " << read(it->path());
        out << "\n";
    }
    return out.str();
}

// Looks for ".tmp-" in the names of files and folders at any depth under `dir`. A folder that does
// not exist sets `ec` and gives false, so callers need not check for it first.
bool left_a_temporary(const fs::path& dir) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().find(".tmp-") != std::string::npos) return true;
    }
    return false;
}

TEST(WebPack, PutsThePackWithItsIndexInPlaceAndReplacesItWhole) {
    testing_support::TempDir dir;
    // OUT lies one folder deeper than the temporary folder, so that its parent holds nothing but
    // the copy and the count at the end can expect zero other entries.
    const fs::path pack = fs::path(dir.path()) / "pack", out = fs::path(dir.path()) / "site" / "pack";
    write_pack(pack);
    fs::create_directories(out.parent_path());

    // The first argument only decides where the run's output goes, the folder above the pack,
    // which keeps it out of site/.
    e2e::RunResult r = web_pack(pack, pack, out);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read(out / "titles.txt"), "one\n");
    EXPECT_FALSE(fs::exists(out / ".hadith-pack"));
    const content::PackIndex index = content::parse_pack_index(read(out / content::pack_index_file));
    // Compared as a whole list, so order counts, and so would a text listed twice or one too many.
    EXPECT_EQ(index.texts, (std::vector<std::string>{"titles.txt", "layouts/menu.layout", "layouts/reader.layout",
                                                     "layouts/intro.layout", "layouts/contact.layout"}));
    ASSERT_EQ(index.images.count("btn_menu"), 1u);
    EXPECT_EQ(index.images.at("btn_menu").h, 2);
    // Without --web-forms a sound is listed by its file name, extension included, and not by the
    // name of its pieces.
    EXPECT_EQ(index.sounds, (std::map<int, std::string>{{3, "3.wav"}}));

    // A file the pack no longer has is gone from the site too.
    fs::remove(pack / "sounds" / "3.wav");
    // The same OUT is accepted although it is no longer empty, because it is the tool's own copy
    // with nothing added. A folder without the tool's record is refused in the table below.
    r = web_pack(pack, pack, out);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(fs::exists(out / "sounds" / "3.wav"));
    EXPECT_TRUE(content::parse_pack_index(read(out / content::pack_index_file)).sounds.empty());
    // Nothing is left beside it.
    int beside = 0;
    // Each comparison adds 0 or 1, so an old copy moved aside or a temporary folder left in site/
    // would make the sum 1 or more.
    for (const auto& entry : fs::directory_iterator(out.parent_path())) beside += entry.path() != out;
    EXPECT_EQ(beside, 0);
}

// Two kinds of failure are kept apart by exit code: 1 for a pack that cannot be used, 2 with the
// usage line for a wrong number of arguments. Both messages are compared in full, so a second line
// would fail the test.
TEST(WebPack, RefusesAMissingPackAndBadArgumentsWithOneLine) {
    testing_support::TempDir dir;
    const std::string missing = dir.file("no-pack");
    e2e::RunResult r = e2e::run_program(HADITH_WEB_PACK_BIN, {missing, dir.file("out")}, {}, dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "hadith-web-pack: " + missing + ": no such folder\n");
    EXPECT_FALSE(fs::exists(dir.file("out")));
    r = e2e::run_program(HADITH_WEB_PACK_BIN, {missing}, {}, dir.path());
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, "usage: hadith-web-pack [--web-forms [--vorbis-quality Q]] PACK OUT\n");
}

// --- OUT ---------------------------------------------------------------------

struct Place {
    fs::path dir, pack;  // the case's folder and a good pack in it
};

// The two arguments of the run, as a case chooses them. They are separate from Place because some
// cases pass another folder than the good pack, or move the pack first.
struct Command {
    fs::path pack, out;
};

// One row of the OUT table. `set_up` arranges the folders and returns the arguments, and it runs
// before the first snapshot, so what it makes counts as the state to be kept. `then` is optional
// and runs after the common checks.
struct OutCase {
    const char* name;
    std::function<Command(const Place&)> set_up;
    bool copies;                     // exit 0, else exit 1 with one line
    std::vector<std::string> said;   // each in that line
    std::function<void(const Place&)> then = nullptr;
};

// Refused folders come first, accepted ones after them. Each row gets a temporary folder of its
// own, so rows do not depend on each other or on their order.
const OutCase out_cases[] = {
    {"AUsersFolderWithItsFiles",
     [](const Place& p) {
         // One file at the top and one in a subfolder: the message is expected to name the top
         // entries only, keep.txt and more/, with a slash marking the folder.
         write(p.dir / "notes/keep.txt", "mine");
         write(p.dir / "notes/more/deep.txt", "mine");
         return Command{p.pack, p.dir / "notes"};
     },
     false, {"notes: is not a site's copy of a pack made by hadith-web-pack (no .hadith-web-pack)", "keep.txt and more/"}},
    {"AUsersFile",
     [](const Place& p) {
         write(p.dir / "file", "mine");
         return Command{p.pack, p.dir / "file"};
     },
     false, {"file: exists and is not a folder"}},
    {"AFolderHoldingThePack",
     [](const Place& p) {
         // A folder cannot be moved into itself, so the pack is first renamed to holder, a new
         // folder takes its old name, and holder is moved into that as pack. The pack is then at
         // pack/pack, and OUT is the folder around it.
         fs::rename(p.pack, p.dir / "holder");
         fs::create_directory(p.pack);
         fs::rename(p.dir / "holder", p.pack / "pack");
         write(p.pack / "mine.txt", "mine");
         // The expected text is in two parts because the full path of the temporary folder stands
         // between them.
         return Command{p.pack / "pack", p.pack};
     },
     false, {"the pack " , "pack/pack lies inside it"}},
    {"ThePackItself", [](const Place& p) { return Command{p.pack, p.pack}; }, false, {"pack is this folder"}},
    {"ThePackItselfWithATrailingSlash", [](const Place& p) { return Command{p.pack, p.pack.string() + "/"}; }, false,
     {"pack is this folder"}},
    {"AFolderInsideThePack", [](const Place& p) { return Command{p.pack, p.pack / "site"}; }, false,
     {"the site's copy cannot be written inside its pack"}},
    {"AFolderInsideThePackThroughALink",
     [](const Place& p) {
         // Neither site nor site/pack exists yet, and the path as written does not begin with the
         // pack's. Only following the link in the part that does exist shows that OUT would land
         // inside the pack.
         fs::create_directory_symlink(p.pack, p.dir / "packlink");
         return Command{p.pack, p.dir / "packlink/site/pack"};
     },
     false, {"the site's copy cannot be written inside its pack"}},
    {"AFolderThatIsNoPack",
     [](const Place& p) {
         write(p.dir / "notes/keep.txt", "mine");
         return Command{p.dir / "notes", p.dir / "site"};
     },
     false, {"notes: is not a content pack (no titles.txt)"}},
    {"ARecordOfAnotherTool",
     [](const Place& p) {
         // The record is well formed and names the very file that is there, so the maker's name
         // alone is the ground for refusal.
         write(p.dir / "site/.hadith-web-pack", R"({"made_by": "another tool", "files": ["a.txt"]})");
         write(p.dir / "site/a.txt", "mine");
         return Command{p.pack, p.dir / "site"};
     },
     false, {"site/.hadith-web-pack: is not a record hadith-web-pack wrote (it does not say hadith-web-pack made it)"}},
    {"ARecordOfNoOne",
     [](const Place& p) {
         // Both values have the wrong JSON type, a number for the maker and an object for the
         // list. The run must still end in the one-line refusal, and the maker is the fault it
         // reports.
         write(p.dir / "site/.hadith-web-pack", R"({"made_by": 5, "files": {"a.txt": 7}})");
         return Command{p.pack, p.dir / "site"};
     },
     false, {"(it does not say hadith-web-pack made it)"}},
    {"ARecordOfNamesThatAreNoNames",
     [](const Place& p) {
         // The maker is right here, so the check gets as far as the list, whose entry is a number
         // instead of a name.
         write(p.dir / "site/.hadith-web-pack", R"({"made_by": "hadith-web-pack", "files": [7]})");
         return Command{p.pack, p.dir / "site"};
     },
     false, {"(its list of files is not one of names)"}},
    {"ARecordNamingAFileOutsideTheCopy",
     [](const Place& p) {
         // A record with the right maker may still not reach above its folder: a name that climbs
         // out with ".." gets the whole record refused.
         write(p.dir / "site/.hadith-web-pack", R"({"made_by": "hadith-web-pack", "files": ["../notes.txt"]})");
         return Command{p.pack, p.dir / "site"};
     },
     false, {"(it names a file outside the folder, ../notes.txt)"}},
    {"AFileAddedToItsOwnCopy",
     [](const Place& p) {
         // A real run makes the copy, so its record is genuine and only the two files added next
         // are foreign. One lies at the top and one in images/, a folder the tool made itself, so
         // the check has to go below the top level.
         EXPECT_EQ(web_pack(p.dir, p.pack, p.dir / "site").exit_code, 0);
         write(p.dir / "site/NOTES.txt", "mine");
         write(p.dir / "site/images/mine.png", "mine");
         return Command{p.pack, p.dir / "site"};
     },
     false, {"site: holds what hadith-web-pack did not make, which hadith-web-pack would remove: NOTES.txt and images/mine.png"}},
    {"ALoopOfLinks",
     [](const Place& p) {
         // Each link leads to the other, so resolving OUT can never end at a folder. The first is
         // made while its target does not exist yet, which symbolic links allow.
         fs::create_symlink(p.dir / "b", p.dir / "a");
         fs::create_symlink(p.dir / "a", p.dir / "b");
         return Command{p.pack, p.dir / "a"};
     },
     false, {"a: its links cannot be followed"}},

    {"ANewFolderWithATrailingSlash", [](const Place& p) { return Command{p.pack, p.dir.string() + "/site/"}; }, true, {},
     [](const Place& p) { EXPECT_EQ(read(p.dir / "site/titles.txt"), "one\n"); }},
    {"AnEmptyFolder",
     [](const Place& p) {
         fs::create_directory(p.dir / "site");
         return Command{p.pack, p.dir / "site"};
     },
     true, {}, [](const Place& p) { EXPECT_EQ(read(p.dir / "site/titles.txt"), "one\n"); }},
    {"ItsOwnCopyThroughALinkWithATrailingSlash",
     [](const Place& p) {
         EXPECT_EQ(web_pack(p.dir, p.pack, p.dir / "site").exit_code, 0);
         // The pack is changed after the first copy, so that `then` can tell a replaced copy from
         // one left as it was.
         write(p.pack / "titles.txt", "two\n");
         fs::create_directory_symlink(p.dir / "site", p.dir / "sitelink");
         return Command{p.pack, p.dir.string() + "/sitelink/"};
     },
     true, {},
     [](const Place& p) {
         // The folder behind the link is replaced, while the link itself stays a link.
         EXPECT_TRUE(fs::is_symlink(p.dir / "sitelink"));
         EXPECT_EQ(read(p.dir / "site/titles.txt"), "two\n");
     }},
    {"ALinkToAFolderNotYetMade",
     [](const Place& p) {
         // A relative target is resolved from the folder the link is in, so this leads to `later`
         // in the case's folder. It dangles until the run creates that folder.
         fs::create_directory_symlink("later", p.dir / "sitelink");
         return Command{p.pack, p.dir / "sitelink"};
     },
     true, {},
     [](const Place& p) {
         EXPECT_TRUE(fs::is_symlink(p.dir / "sitelink"));
         EXPECT_EQ(read(p.dir / "later/titles.txt"), "one\n");
     }},
};

TEST(WebPackOut, EachOutIsRefusedWithWhatItHoldsOrCopiedWhereItLeads) {
    for (const OutCase& c : out_cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir temp;
        const fs::path dir = fs::path(temp.path()) / "case";
        const Place place{dir, dir / "pack"};
        // The pack must exist before `set_up`, since cases rename it, link to it or run the tool
        // on it.
        write_pack(place.pack);
        const Command command = c.set_up(place);
        // Taken after `set_up`, so links, user files and an earlier copy are all part of what a
        // refusal must leave unchanged.
        const std::string before = snapshot(place.dir);
        const e2e::RunResult r = web_pack(place.dir, command.pack, command.out);
        if (c.copies) {
            EXPECT_EQ(r.exit_code, 0) << r.err;
        } else {
            EXPECT_EQ(r.exit_code, 1) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line:\n" << r.err;
            // Searching backwards from position 0 can match only at the very start, so this asks
            // whether the line begins with the tool's name.
            EXPECT_EQ(r.err.rfind("hadith-web-pack: ", 0), 0u) << r.err;
            EXPECT_EQ(snapshot(place.dir), before) << "something changed";
        }
        // Checked for copies too, but their lists are empty, so for them the loop does nothing.
        for (const std::string& said : c.said) EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
        EXPECT_FALSE(left_a_temporary(place.dir));
        if (c.then) c.then(place);
    }
}

// --- What a pack holds ---------------------------------------------------------

struct HeldCase {
    const char* name;
    // Runs after the good pack is written and changes it. `dir` is the folder around the pack,
    // where a case puts what lies outside it.
    std::function<void(const fs::path& pack, const fs::path& dir)> set_up;
    const char* refused;  // the entry and why, in the one line; null when it is copied
    std::function<void(const fs::path& site, const fs::path& dir)> then = nullptr;
};

// A null `refused` marks the two rows that are copied; the others give the entry's path inside the
// pack and the reason in brackets, just as the error line must show them.
const HeldCase held_cases[] = {
    {"AnIndexThatIsALinkToAUsersFile",
     [](const fs::path& pack, const fs::path& dir) {
         write(dir / "users.txt", "mine");
         // The one link out of the pack that does not stop the run. The site's index is made by
         // the tool, so the link must be neither copied nor written through, and the user's file
         // keeps its bytes.
         fs::create_symlink(dir / "users.txt", pack / content::pack_index_file);
     },
     nullptr,
     [](const fs::path& site, const fs::path& dir) {
         EXPECT_EQ(read(dir / "users.txt"), "mine");
         EXPECT_FALSE(fs::is_symlink(site / content::pack_index_file));
         EXPECT_EQ(content::parse_pack_index(read(site / content::pack_index_file)).images.count("btn_menu"), 1u);
     }},
    {"ALinkToAPrivateFolder",
     [](const fs::path& pack, const fs::path& dir) {
         write(dir / "private/key", "secret");
         fs::permissions(dir / "private/key", fs::perms::owner_read | fs::perms::owner_write);
         fs::create_directories(pack / "fonts");
         // The link is expected to be named itself, not the file behind it, so the refusal does
         // not depend on what the private folder holds.
         fs::create_directory_symlink(dir / "private", pack / "fonts/private");
     },
     "fonts/private (a link out of the pack)"},
    {"ALinkToAFileOutside",
     [](const fs::path& pack, const fs::path& dir) {
         write(dir / "key", "secret");
         fs::create_directories(pack / "fonts");
         fs::create_symlink(dir / "key", pack / "fonts/heading.ttf");
     },
     "fonts/heading.ttf (a link out of the pack)"},
    {"TwoLinksToItself",
     [](const fs::path& pack, const fs::path&) {
         // Followed, each link shows the pack again with both links in it, so the folders double
         // at each level: 2, then 4, then 8. Both are named once, at the top, which shows that
         // they were not entered.
         fs::create_directory_symlink(".", pack / "a");
         fs::create_directory_symlink(".", pack / "b");
     },
     "a (a link to a folder) and b (a link to a folder)"},
    {"AFifo", [](const fs::path& pack, const fs::path&) { ASSERT_EQ(::mkfifo((pack / "sounds/5.wav").c_str(), 0600), 0); },
     "sounds/5.wav (a FIFO)"},
    {"ALinkToADevice",
     [](const fs::path& pack, const fs::path&) { fs::create_symlink("/dev/zero", pack / "sounds/5.wav"); },
     "sounds/5.wav (a link out of the pack)"},
    {"ALinkThatLeadsNowhere",
     [](const fs::path& pack, const fs::path&) { fs::create_symlink("gone.png", pack / "images/intro.png"); },
     "images/intro.png (a link that leads nowhere)"},
    {"ANameThatIsNotUtf8", [](const fs::path& pack, const fs::path&) { write(pack / "images/bad\xffname.png", png_1x2); },
     "images/bad?name.png (a name that is not UTF-8)"},
    {"ALinkToAFileOfThePack",
     [](const fs::path& pack, const fs::path&) { fs::create_symlink("btn_menu.png", pack / "images/btn_start.png"); },
     nullptr,
     [](const fs::path& site, const fs::path&) {
         // A link that stays inside the pack is allowed, but the site gets a regular file with the
         // target's bytes, and the index lists it under the link's own name, btn_start.
         EXPECT_FALSE(fs::is_symlink(site / "images/btn_start.png"));
         EXPECT_EQ(read(site / "images/btn_start.png"), png_1x2);
         EXPECT_EQ(content::parse_pack_index(read(site / content::pack_index_file)).images.count("btn_start"), 1u);
     }},
};

// A copied entry must give exit code 0. A refused one must give a single line naming it, no site
// folder at all and an unchanged case folder.
TEST(WebPackHeld, OnlyThePacksOwnFilesAreCopiedAndAnythingElseIsNamed) {
    for (const HeldCase& c : held_cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir temp;
        const fs::path dir = fs::path(temp.path()) / "case", pack = dir / "pack", site = dir / "site";
        write_pack(pack);
        c.set_up(pack, dir);
        const std::string before = snapshot(dir);
        // Two links to '.' once made a copy that grew without end: a short wait shows it.
        const e2e::RunResult r = web_pack(dir, pack, site, 20);
        if (!c.refused) {
            EXPECT_EQ(r.exit_code, 0) << r.err;
        } else {
            EXPECT_EQ(r.exit_code, 1) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line:\n" << r.err;
            EXPECT_NE(r.err.find(c.refused), std::string::npos) << r.err;
            // Asks about the name itself without following it, so even a link left there that
            // leads nowhere would fail the check.
            EXPECT_FALSE(fs::exists(fs::symlink_status(site)));
            EXPECT_EQ(snapshot(dir), before) << "something changed";
        }
        EXPECT_FALSE(left_a_temporary(dir));
        if (c.then) c.then(site, dir);
    }
}

}  // namespace
