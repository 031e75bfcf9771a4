// Resolving OUT and telling the pack's own files from anything else in it.
#include "out_folder.h"

#include <algorithm>

namespace pack {

namespace {

// Links followed at OUT's end before it is taken for a loop.
constexpr int max_link_hops = 40;

// "a/b/" has an empty filename and becomes "a/b"; the root has one too but is kept. The separator
// must go before a link test, because "link/" names what the link leads to and not the link
// itself.
fs::path without_trailing_separator(const fs::path& p) {
    return p.filename().empty() && p != p.root_path() ? p.parent_path() : p;
}

// Recurses only into folders that lead to a listed file, with `prefix` carrying the path so far
// ("images/"). Types come from symlink_status, so a link is foreign even under a listed file's
// name.
void walk(const fs::path& folder, const std::string& prefix, const std::set<std::string>& files,
          const std::set<std::string>& folders, std::vector<std::string>& foreign) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string rel = prefix + it->path().filename().string();
        const fs::file_type type = it->symlink_status(ec).type();
        if (type == fs::file_type::directory && folders.count(rel)) {
            walk(it->path(), rel + "/", files, folders, foreign);
        } else if (type != fs::file_type::regular || !files.count(rel)) {
            foreign.push_back(type == fs::file_type::directory ? rel + "/" : rel);
        }
    }
    // A folder that cannot be listed may hold anything.
    if (ec) foreign.push_back(prefix.empty() ? "(its contents cannot be listed)" : prefix + " (cannot be listed)");
}

}  // namespace

// weakly_canonical follows links only as far as the path exists, so a link to a folder not made
// yet is left at the end. The loop reads that link by hand and resolves again.
bool resolve_out(const fs::path& given, fs::path& resolved, std::string& why) {
    std::error_code ec;
    fs::path p = fs::absolute(given, ec);
    for (int hop = 0; hop <= max_link_hops; ++hop) {
        p = without_trailing_separator(fs::weakly_canonical(p, ec));
        if (ec) break;
        if (!fs::is_symlink(p, ec)) {
            resolved = p;
            return true;
        }
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) break;
        // A relative target counts from the link's own folder: /srv/out -> packs/new gives
        // /srv/packs/new.
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    why = "its links cannot be followed (" + (ec ? ec.message() : std::string("a loop of links")) + ")";
    return false;
}

// When links cannot be resolved, this falls back to the absolute path tidied as text, so callers
// get no error.
fs::path resolved_path(const fs::path& path) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return without_trailing_separator(ec ? fs::absolute(path, ec).lexically_normal() : p);
}

// Compares whole components, so /a/bc is not within /a/b although its text begins the same.
bool lies_within(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

bool is_pack_path(const std::string& path) {
    const fs::path p(path);
    if (path.empty() || p.is_absolute()) return false;
    // A trailing '/' shows up as an empty last part, so "images/" is refused as well.
    return std::none_of(p.begin(), p.end(), [](const fs::path& part) {
        return part.empty() || part == "." || part == "..";
    });
}

std::vector<std::string> foreign_entries(const fs::path& folder, const std::set<std::string>& files) {
    std::set<std::string> folders;
    for (const std::string& f : files) {
        // "images/x/1.png" adds "images/x" and "images". The paths must be relative: the parent of
        // "/" is "/" again, and the loop would not end.
        for (fs::path p = fs::path(f).parent_path(); !p.empty(); p = p.parent_path()) folders.insert(p.string());
    }
    std::vector<std::string> foreign;
    walk(folder, "", files, folders, foreign);
    // Directory order is unspecified; sorting keeps messages the same from run to run.
    std::sort(foreign.begin(), foreign.end());
    return foreign;
}

std::string few_of(const std::vector<std::string>& names, std::size_t shown) {
    std::string out;
    const std::size_t n = std::min(shown, names.size());
    for (std::size_t i = 0; i < n; ++i) {
        // " and " goes only before the very last name, so a cut list reads "a, b and 3 more" with
        // a single "and".
        if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
        out += names[i];
    }
    if (names.size() > n) out += " and " + std::to_string(names.size() - n) + " more";
    return out;
}

}  // namespace pack
