// hadith-web-rules SITE: writes SITE/pack_rules.js, what the page may read
// of a pack before the app runs, taken from the app's own rules so that each
// name and number is written once, in src/content/: the index's file
// (content::pack_index_file), the text files it may list
// (content::pack_text_files), the most bytes of one that are read
// (content::max_pack_text_bytes) and the bytes of a PNG's header
// (content::png_header_bytes).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "content/content_pack.h"
#include "content/image_rules.h"
#include "content/pack_index.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: hadith-web-rules SITE\n";
        return 2;
    }
    const fs::path site = argv[1];
    std::error_code ec;
    if (!fs::is_directory(site, ec)) {
        std::cerr << "hadith-web-rules: " << site.string() << ": no such folder\n";
        return 1;
    }
    const nlohmann::json rules = {
        {"indexFile", content::pack_index_file},
        {"textFiles", content::pack_text_files()},
        {"laterFiles", content::pack_later_files()},
        {"textBytes", content::max_pack_text_bytes},
        {"pngHeaderBytes", content::png_header_bytes},
    };
    const fs::path file = site / "pack_rules.js", fresh = site / "pack_rules.js.tmp";
    std::ofstream out(fresh, std::ios::trunc);
    out << "// What the page may read of a pack before the app runs, as the app reads it: the index's file,\n"
           "// the text files it may list (before the first screen, and after it), the most bytes of one that are read, the bytes of a PNG's header.\n"
           "// Written by hadith-web-rules from the app's own values (src/content/); not to be edited.\n"
           "'use strict';\n\n"
           "const packRules = Object.freeze("
        << rules.dump() << ");\n";
    out.close();
    if (!out) {
        std::cerr << "hadith-web-rules: cannot write " << file.string() << "\n";
        fs::remove(fresh, ec);
        return 1;
    }
    fs::rename(fresh, file, ec);
    if (ec) {
        std::cerr << "hadith-web-rules: cannot write " << file.string() << ": " << ec.message() << "\n";
        fs::remove(fresh, ec);
        return 1;
    }
    return 0;
}
