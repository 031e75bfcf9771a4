// A FIFO or a folder where hadith-pack reads a file: the real binary, under
// a time limit, says what is there in place of the file and exits non-zero;
// it never waits on the FIFO, and a build writes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <functional>

#include "pack_test_support.h"

namespace {

using namespace pack_testing;

// A run stopped by the time limit is a hang.
constexpr int seconds_allowed = 60;

// The paths one case works on, made fresh for it: pack holds a finished pack for the preview
// cases, source an edition for check and build.
struct Place {
    fs::path dir, source, pack;
};

// One row of the table: set_up puts the FIFO or folder in place, command is then run on the
// result, and said gives the text to look for. Both are functions of the Place because the paths
// are known only once the case has its temporary folder.
struct NotAFile {
    const char* name;
    const char* command;  // check, build or preview
    std::function<void(const Place&)> set_up;
    std::function<std::string(const Place&)> said;  // in the first line said
    bool one_problem = false;  // that line and the summary alone
};

// mkfifo fails on a name that exists, so what stands there goes first. In the pack, whose files
// are hard links, this removes only the link and leaves the demo content's own file alone.
void fifo_at(const fs::path& file) {
    std::error_code ec;
    fs::remove_all(file, ec);
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0) << file;
}

void folder_at(const fs::path& file) {
    std::error_code ec;
    fs::remove_all(file, ec);
    fs::create_directories(file);
}

// The heading font named as a FIFO outside the source.
void heading_font_a_fifo(const Place& p) {
    // The font is named by an absolute path in edition.ini, so this FIFO lies beside the source
    // and not in it, and the message must give that whole path.
    fifo_at(p.dir / "font-fifo");
    std::string ini = slurp(p.source / "edition.ini");
    const std::string font = "heading = /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    ASSERT_NE(ini.find(font), std::string::npos);
    write_text(p.source / "edition.ini", ini.replace(ini.find(font), font.size(), "heading = " + (p.dir / "font-fifo").string()));
}

std::string said_of_heading_font(const Place& p) { return "heading: " + (p.dir / "font-fifo").string() + ": a FIFO"; }

// Makes the said function of a row whose text needs no path from the Place. Only the pointer is
// captured, which holds because the rows pass string literals.
auto said = [](const char* text) { return [text](const Place&) { return std::string(text); }; };

const NotAFile cases[] = {
    {"HeadingFontAFifoInTheCheck", "check", heading_font_a_fifo, said_of_heading_font},
    {"HeadingFontAFifoInTheBuild", "build", heading_font_a_fifo, said_of_heading_font},
    {"ArabicTextAFifo", "check", [](const Place& p) { fifo_at(p.source / "hadith/03/arabic.txt"); },
     said("hadith/03/arabic.txt: a FIFO"), true},
    {"RecordingAFifo", "build", [](const Place& p) { fifo_at(p.source / "hadith/03/recitation.wav"); },
     said("hadith/03/recitation.wav: a FIFO"), true},
    {"LabelsAFolder", "check", [](const Place& p) { folder_at(p.source / "hadith/03/labels.txt"); },
     said("hadith/03/labels.txt: a folder"), true},
    {"EditionIniAFifo", "build", [](const Place& p) { fifo_at(p.source / "edition.ini"); }, said("edition.ini: a FIFO"),
     true},
    {"TitlesAFifo", "check", [](const Place& p) { fifo_at(p.source / "titles.txt"); }, said("titles.txt: a FIFO"), true},
    {"PageAFifo", "preview", [](const Place& p) { fifo_at(p.pack / "images/hadith01_ar.png"); },
     said("images/hadith01_ar.png: a FIFO")},
    {"PackFontAFifo", "preview", [](const Place& p) { fifo_at(p.pack / "fonts/small.ttf"); }, said("fonts/small.ttf: a FIFO")},
    {"CatalogueAFifo", "preview", [](const Place& p) { fifo_at(p.pack / "catalogue.json"); }, said("catalogue.json: a FIFO")},
    {"ImagesAFifo", "preview", [](const Place& p) { fifo_at(p.pack / "images"); }, said("images: a FIFO")},
};

TEST(NotAFile, EachIsNamedForWhatItIsAndNeverWaitedOn) {
    for (const NotAFile& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const Place place{dir.path(), mirror_demo_source(dir.path()), dir.path() / "pack"};
        // Hard links spare copying the pack's data for each case.
        fs::copy(HADITH_DEMO_CONTENT, place.pack, fs::copy_options::recursive | fs::copy_options::create_hard_links);
        c.set_up(place);
        const std::string command = std::string(c.command);
        std::string args = place.source.string();
        if (command == "build") args += " " + (dir.path() / "out").string();
        if (command == "preview") args = place.pack.string() + " " + (dir.path() / "sheet.png").string();
        // KILL cannot be caught or ignored, so a run blocked on opening a FIFO does end. The shell
        // then reports 128 + 9 = 137, which the check on SIGKILL below tells apart from an
        // ordinary refusal.
        const std::string run = without_suppression_list() + "timeout -s KILL " + std::to_string(seconds_allowed) + " " +
                                HADITH_PACK_BIN + " " +
                                command + " " + args + " 2>" + (dir.path() / "err").string();
        const int status = std::system(run.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
        EXPECT_NE(WEXITSTATUS(status), 0);
        EXPECT_NE(WEXITSTATUS(status), 128 + SIGKILL) << "still waiting after " << seconds_allowed << " s";
        const std::string report = slurp(dir.path() / "err");
        const std::string first = report.substr(0, report.find('\n'));
        EXPECT_NE(first.find(c.said(place)), std::string::npos) << report;
        // Two line ends are the problem and the summary. A third would mean that the one bad file
        // was reported twice or led to further errors.
        if (c.one_problem) {
            EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 2) << report;
        }
        // Only the build command is given this folder, so the check has weight in those cases
        // alone.
        EXPECT_FALSE(fs::exists(dir.path() / "out"));
    }
}

}  // namespace
