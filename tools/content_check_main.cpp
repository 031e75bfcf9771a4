// hadith-content-check DIR: reports every missing or unusable asset of a
// content pack and exits non-zero if there is any.
#include <iostream>
#include <string>
#include <vector>

#include "app/sdl/content_check.h"
#include "app/script.h"

#ifndef HADITH_VERSION
#define HADITH_VERSION "unknown"
#endif

namespace {

const char* const usage =
    "usage: hadith-content-check DIR\n"
    "       hadith-content-check --help | --version\n"
    "\n"
    "Checks the content pack in DIR: one line for each missing or unusable asset, or one line for a good pack.\n"
    "Exits 0 for a good pack, 1 for a pack with problems, 2 for a bad command line.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

int bad_usage(const std::string& why) {
    std::cerr << "hadith-content-check: " << why << " (see --help)\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<std::string> folders;
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::cout << usage;
            return 0;
        }
        if (a == "--version") {
            std::cout << "hadith-content-check " << HADITH_VERSION << "\n";
            return 0;
        }
        // A folder whose name starts with '-' is given as ./-name.
        if (!a.empty() && a[0] == '-') return bad_usage("unknown option '" + app::shown_word(a) + "'");
        folders.push_back(a);
    }
    if (folders.size() != 1) return bad_usage(folders.empty() ? "no folder given" : "one folder at a time");
    return app::check_content(folders[0], std::cout);
}
