// hadith-pack: builds a content pack from an edition source, checks a
// source, and draws a contact sheet of a pack.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/script.h"
#include "base/number.h"
#include "build.h"
#include "demo_edition.h"
#include "preview.h"

#ifndef HADITH_VERSION
// Stands in when the build does not define the version itself, so --version still has a string
// literal to print.
#define HADITH_VERSION "unknown"
#endif

namespace {

namespace fs = std::filesystem;

// The text stops in the middle of a sentence on purpose: main prints the path from editions_doc()
// and a full stop right after it, so the trailing space has to stay last.
const char* const usage =
    "usage: hadith-pack build [--jobs N] [--quiet] [--built-in-catalogue] [--allow-long-recordings] SOURCE OUT\n"
    "                                         build the pack of an edition source into OUT\n"
    "       hadith-pack check [--jobs N] [--quiet] [--built-in-catalogue] [--allow-long-recordings] SOURCE\n"
    "                                         check an edition source, write nothing\n"
    "       hadith-pack preview PACK SHEET.png\n"
    "                                         draw every page of a pack, overlays outlined\n"
    "       hadith-pack demo-edition DIR\n"
    "                                         write the demo edition's source, an edition to build on\n"
    "       hadith-pack --help | --version\n"
    "\n"
    "  --jobs N              build on N threads, from 1 to 1024 (default: one a core)\n"
    "  --quiet               no progress\n"
    "  --built-in-catalogue  the pack is for the app's built-in catalogue; every hadith must match it,\n"
    "                        and the pack carries no catalogue.json of its own\n"
    "  --allow-long-recordings\n"
    "                        a recording that goes on for over a minute past its last label is a\n"
    "                        warning, not a problem\n"
    "  --help                show this text\n"
    "  --version             show the version\n"
    "\n"
    "Exits 0 when done, 1 when the source has problems or the pack cannot be written, 2 for a bad command line.\n"
    "The source format is described in ";

// The description of the source format: the installed one beside the
// binary (bin/../share/doc/...), else the one in the source tree it was built from.
std::string editions_doc() {
    // Passing ec selects the overloads that report failure through it instead of throwing, so a
    // failed lookup only moves on to the next candidate.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // The first parent_path drops the binary's name and the second its folder:
    // /usr/bin/hadith-pack gives /usr/share/doc/hadith-reader/editions.md.
    const fs::path installed = exe.parent_path().parent_path() / "share/doc/hadith-reader/editions.md";
    // ec still holds the result of read_symlink here and must be tested first. After a failure exe
    // is empty, which makes the path relative, and it would be looked up in the current folder.
    if (!ec && fs::is_regular_file(installed, ec)) return installed.lexically_normal().string();
#ifdef HADITH_SOURCE_DOCS
    if (fs::is_regular_file(HADITH_SOURCE_DOCS "/editions.md", ec)) return HADITH_SOURCE_DOCS "/editions.md";
#endif
    return "share/doc/hadith-reader/editions.md, in the folder hadith-pack is installed in";
}

// Returns the exit code for a bad command line, so a caller can report and leave main in one
// statement.
int bad_usage(const std::string& why) {
    std::cerr << "hadith-pack: " << why << " (see --help)\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return bad_usage("no command");
    // A copy, not a reference: the erase below shifts the remaining arguments into this place.
    const std::string command = args[0];
    args.erase(args.begin());
    // --help anywhere, as in "hadith-pack build --help", shows the usage.
    const auto asks_help = [](const std::string& a) { return a == "--help" || a == "-h"; };
    // Tested ahead of every command, so a request for help wins over arguments that would
    // otherwise be refused. The bare word "help" counts only as the command.
    if (command == "help" || asks_help(command) || std::any_of(args.begin(), args.end(), asks_help)) {
        std::cout << usage << editions_doc() << ".\n";
        return 0;
    }
    if (command == "--version") {
        std::cout << "hadith-pack " << HADITH_VERSION << "\n";
        return 0;
    }
    if (command == "build" || command == "check") {
        pack::BuildOptions options;
        options.check_only = command == "check";
        // Messages go to standard error, so that stream decides the style, even when standard
        // output is redirected.
        if (::isatty(STDERR_FILENO)) options.progress_style = pack::ProgressStyle::terminal;
        std::vector<std::string> paths;
        // Options and paths may come in any order; whatever is not an option is kept as a path,
        // and the paths are counted after the loop.
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "--quiet") {
                options.progress = false;
            } else if (args[i] == "--built-in-catalogue") {
                options.built_in_catalogue = true;
            } else if (args[i] == pack::allow_long_recordings_flag) {
                options.allow_long_recordings = true;
            } else if (args[i] == "--jobs" && i + 1 < args.size()) {
                // The increment consumes the value, so "--jobs 4 SOURCE OUT" leaves two paths
                // rather than three.
                const std::optional<int> n = base::parse_number(args[++i], 1, 1024);
                if (!n) return bad_usage("--jobs takes a number from 1 to 1024");
                options.jobs = static_cast<unsigned>(*n);
            } else if (args[i].rfind("--", 0) == 0) {
                // Only a leading "--" marks an option here; a word with a single dash is taken as
                // a path.
                return bad_usage("unknown option '" + app::shown_word(args[i]) + "'");
            } else {
                paths.push_back(args[i]);
            }
        }
        const std::size_t want = options.check_only ? 1 : 2;
        if (paths.size() != want) return bad_usage(command + " takes " + (want == 1 ? "SOURCE" : "SOURCE and OUT"));
        options.source = paths[0];
        if (!options.check_only) options.out = paths[1];
        return pack::build_pack(options, std::cerr).exit_code;
    }
    if (command == "preview") {
        if (args.size() != 2) return bad_usage("preview takes PACK and SHEET.png");
        return pack::preview_pack(args[0], args[1], std::cerr);
    }
    if (command == "demo-edition") {
        if (args.size() != 1 || args[0].empty()) return bad_usage("demo-edition takes DIR");
        // Stricter than build and check: a single leading dash is refused too, so a mistyped
        // option does not become the folder's name. A folder that does start with a dash can be
        // given as ./-name.
        if (args[0][0] == '-') return bad_usage("unknown option '" + app::shown_word(args[0]) + "'");
        return pack::write_demo_edition(args[0], std::cerr) ? 0 : 1;
    }
    return bad_usage("unknown command '" + app::shown_word(command) + "'");
}
