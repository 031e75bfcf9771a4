// `hadith-pack build SOURCE OUT`: checks the edition source, then builds the
// pack on every core into a temporary folder that replaces OUT in one step.
// A second build of an unchanged source does nothing; a changed hadith is
// built again alone.
#pragma once

#include <filesystem>
#include <ostream>

#include "edition.h"
#include "layout.h"

namespace pack {

// How a build shows its progress: on a terminal one line that rewrites
// itself, elsewhere a line at each quarter.
enum class ProgressStyle { none, terminal, lines };

struct BuildOptions {
    std::filesystem::path source;
    std::filesystem::path out;
    unsigned jobs = 0;   // 0: every core
    bool progress = true;  // false: problems and errors only
    ProgressStyle progress_style = ProgressStyle::lines;
    bool check_only = false;  // check every hadith, write nothing
    // A pack for the app's built-in catalogue: every record the build measures
    // must be the table's, and no catalogue.json is written, so the table and
    // its exceptions hold for the pack.
    bool built_in_catalogue = false;
    // A recording that goes on for over a minute past its last label is a
    // warning, not a problem.
    bool allow_long_recordings = false;
};

// The command line's word for allow_long_recordings.
constexpr const char* allow_long_recordings_flag = "--allow-long-recordings";

// What a build did, for its caller and the benchmarks.
struct BuildSummary {
    int exit_code = 1;
    int hadith_built = 0;     // hadith laid out, drawn and cut this time
    bool interface_built = false;
    bool up_to_date = false;  // nothing changed: OUT was not touched
};

// The page style of an edition's Arabic or translation pages.
PageStyle page_style(const Edition& edition, bool arabic);

// Loads every font role of the edition; a file that is no font is a problem
// naming the edition.ini line that names it.
bool add_edition_fonts(const Edition& edition, EditionFonts& fonts, Problems& problems);

// Problems and progress go to `report`: a line each, the terminal's progress
// line apart.
BuildSummary build_pack(const BuildOptions& options, std::ostream& report);

}  // namespace pack
