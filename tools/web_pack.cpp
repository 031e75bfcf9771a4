// hadith-web-pack PACK OUT: the content pack PACK as the browser build
// serves it: its files copied to OUT (replaced as a whole), with the index
// of its text files, image sizes and sounds (content/pack_index.h) beside them.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

#include "content/pack_index.h"
#include "pack_folder.h"

namespace fs = std::filesystem;

namespace {

// Everything but the builder's own dot files (its manifest, its temporaries),
// each file linked where the file system allows (the builder replaces a pack
// with new files, never writes into old ones), else copied.
bool copy_pack(const fs::path& from, const fs::path& to, std::string& error) {
    std::error_code ec;
    fs::create_directories(to, ec);
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.front() == '.') continue;
        if (it->is_directory(ec)) {
            if (!copy_pack(it->path(), to / name, error)) return false;
        } else {
            fs::create_hard_link(it->path(), to / name, ec);
            if (ec && !fs::copy_file(it->path(), to / name, ec)) {
                error = "cannot copy " + it->path().string() + ": " + ec.message();
                return false;
            }
        }
    }
    if (ec) error = "cannot read " + from.string() + ": " + ec.message();
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: hadith-web-pack PACK OUT\n";
        return 2;
    }
    const fs::path pack = argv[1], out = argv[2];
    std::error_code ec;
    if (!fs::is_directory(pack, ec)) {
        std::cerr << "hadith-web-pack: " << pack.string() << ": no such folder\n";
        return 1;
    }
    tools::remove_stale_temporaries(out);
    const fs::path fresh = out.string() + ".tmp-" + std::to_string(::getpid());
    fs::remove_all(fresh, ec);
    std::string error;
    if (!copy_pack(pack, fresh, error)) {
        std::cerr << "hadith-web-pack: " << error << "\n";
        fs::remove_all(fresh, ec);
        return 1;
    }
    std::ofstream index(fresh / content::pack_index_file, std::ios::trunc);
    index << content::write_pack_index(content::index_pack(fresh.string()));
    index.close();
    if (!index || !tools::replace_folder(fresh, out)) {
        std::cerr << "hadith-web-pack: cannot write " << out.string() << "\n";
        fs::remove_all(fresh, ec);
        return 1;
    }
    return 0;
}
