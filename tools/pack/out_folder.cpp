// Resolving OUT and telling a tool's own files from anything else in it.
#include "out_folder.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "base/text_file.h"
#include "hasher.h"

namespace pack {

namespace {

// Links followed at OUT's end before it is taken for a loop.
constexpr int max_link_hops = 40;
// The largest record read: a pack of every image and sound lists a few
// thousand files.
constexpr std::size_t max_record_bytes = 16 << 20;

// A path written as "/a/b/" has an empty filename and becomes "/a/b". The root's filename is empty
// too, so it is told apart and returned as it is.
fs::path without_trailing_separator(const fs::path& p) {
    return p.filename().empty() && p != p.root_path() ? p.parent_path() : p;
}

// `prefix` is the way down from the top folder, empty there and ending in '/' below it, so that
// `rel` can be looked up in `files` and `folders` as it stands.
void walk(const fs::path& folder, const std::string& prefix, const std::set<std::string>& files,
          const std::set<std::string>& folders, std::vector<std::string>& foreign) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string rel = prefix + it->path().filename().string();
        // The type of the entry itself, not of what a link points to: a link that bears the name
        // of a recorded file or folder is neither one here, and so is foreign.
        const fs::file_type type = it->symlink_status(ec).type();
        // With "a/b.png" recorded, "a" is walked and "a/b.png" passes, while "a/c.png" and an
        // unrecorded folder "d" are pushed as "a/c.png" and "d/".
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

bool resolve_out(const fs::path& given, fs::path& resolved, std::string& why) {
    std::error_code ec;
    fs::path p = fs::absolute(given, ec);
    for (int hop = 0; hop <= max_link_hops; ++hop) {
        // weakly_canonical leaves a link to something that does not exist as it is, so such a link
        // is followed by hand below. Each pass canonicalises again, as the target may itself run
        // through links.
        p = without_trailing_separator(fs::weakly_canonical(p, ec));
        if (ec) break;
        if (!fs::is_symlink(p, ec)) {
            resolved = p;
            return true;
        }
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) break;
        // A relative target counts from the folder that holds the link: "/a/out" pointing to
        // "../b/new" gives "/a/../b/new", which the next pass turns into "/b/new".
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    // `ec` is set when a call failed and clear when the hops ran out, which tells the two reasons
    // apart.
    why = "its links cannot be followed (" + (ec ? ec.message() : std::string("a loop of links")) + ")";
    return false;
}

// There is no failure to report: when the links cannot be followed the absolute path is used, its
// ".." parts removed by text alone.
fs::path resolved_path(const fs::path& path) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return without_trailing_separator(ec ? fs::absolute(path, ec).lexically_normal() : p);
}

// Whole components are compared, so "/a/packs" is not within "/a/pack". A trailing separator on
// `outer` would add an empty last component that matches nothing, hence the need for resolved
// paths.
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
    // A trailing '/' makes an empty last part, so "images/" is refused along with "../x" and
    // "./x", while "images/1.png" passes.
    return std::none_of(p.begin(), p.end(), [](const fs::path& part) {
        return part.empty() || part == "." || part == "..";
    });
}

std::vector<std::string> foreign_entries(const fs::path& folder, const std::set<std::string>& files) {
    std::set<std::string> folders;
    for (const std::string& f : files) {
        // "a/b/c.png" adds "a/b" and "a". The climb ends at an empty parent, which only a relative
        // path has: the parent of "/" is "/" again, so `files` must not hold absolute paths.
        for (fs::path p = fs::path(f).parent_path(); !p.empty(); p = p.parent_path()) folders.insert(p.string());
    }
    std::vector<std::string> foreign;
    walk(folder, "", files, folders, foreign);
    // Directory order is unspecified; sorting gives the same message for the same contents.
    std::sort(foreign.begin(), foreign.end());
    return foreign;
}

std::string few_of(const std::vector<std::string>& names, std::size_t shown) {
    std::string out;
    const std::size_t n = std::min(shown, names.size());
    for (std::size_t i = 0; i < n; ++i) {
        // " and " comes only before the very last name: three names give "a, b and c", while six
        // with five shown give "a, b, c, d, e and 1 more".
        if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
        out += names[i];
    }
    if (names.size() > n) out += " and " + std::to_string(names.size() - n) + " more";
    return out;
}

std::string replace_refusal(const fs::path& out, const FolderOwner& owner, const FolderRecord& record) {
    std::error_code ec;
    const auto status = fs::status(out, ec);
    if (!fs::exists(status)) return {};
    const std::string writing = owner.writing;
    if (!fs::is_directory(status)) return out.string() + ": exists and is not a folder";
    if (!record.present) {
        // Without a record nothing can be claimed as the tool's, so the empty set makes every
        // entry foreign. An empty folder may still be replaced.
        const std::vector<std::string> held = foreign_entries(out, {});
        if (held.empty()) return {};
        return out.string() + ": is not " + owner.made + " (no " + owner.record + "); " + writing + " would remove " +
               few_of(held) + ": remove it or choose another folder";
    }
    if (!record.invalid.empty()) {
        return (out / owner.record).string() + ": is not a record " + owner.tool + " wrote (" + record.invalid + "); " +
               writing + " would remove " + few_of(foreign_entries(out, {})) + ": remove the folder or choose another";
    }
    std::vector<std::string> foreign = foreign_entries(out, record.files);
    // Only files with a recorded digest are compared; those recorded by name alone were settled by
    // foreign_entries.
    for (const auto& [file, digest] : record.digests) {
        // A file gone since is no one's to lose; one in its place that is no
        // regular file is among the foreign entries already.
        if (!fs::is_regular_file(fs::symlink_status(out / file, ec))) continue;
        // A digest that cannot be made is empty and differs from any real one, so the file counts
        // as changed.
        if (file_digest(out / file) != digest) foreign.push_back(file + " (changed)");
    }
    if (foreign.empty()) return {};
    std::sort(foreign.begin(), foreign.end());
    return out.string() + ": holds what " + owner.tool + " did not make, which " + writing + " would remove: " +
           few_of(foreign) + "; move it out or choose another folder";
}

std::string overlap_refusal(const fs::path& out, const fs::path& input, const std::string& input_name,
                            const FolderOwner& owner) {
    // Equal paths lie within each other and are caught here, which leaves the second test for an
    // `out` strictly inside the input.
    if (lies_within(input, out)) {
        return out.string() + ": the " + input_name + " " + input.string() +
               (input == out ? " is this folder" : " lies inside it") + ", and " + owner.writing +
               " replaces it whole: keep the " + input_name + " elsewhere";
    }
    if (lies_within(out, input)) {
        return out.string() + ": " + owner.product + " cannot be written inside its " + input_name + " " + input.string();
    }
    return {};
}

FolderRecord read_file_record(const fs::path& file, const std::string& made_by) {
    using json = nlohmann::json;
    FolderRecord record;
    std::error_code ec;
    // The link itself is looked at, so a record that is a dangling link is present and goes on to
    // be read, not taken for a missing one.
    if (!fs::exists(fs::symlink_status(file, ec))) return record;
    record.present = true;
    const base::TextFile text = base::read_text_file(file.string(), max_record_bytes);
    if (!text.read()) {
        record.invalid = "it is " + text.problem();
        return record;
    }
    if (text.text.empty()) {
        record.invalid = "it is empty";
        return record;
    }
    // With exceptions off, bad JSON comes back as a discarded value instead of a throw.
    const json j = json::parse(text.text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        record.invalid = "it is not JSON";
        return record;
    }
    const auto maker = j.find("made_by");
    // The type is tested before get, which throws on a value that is no string.
    if (maker == j.end() || !maker->is_string() || maker->get<std::string>() != made_by) {
        record.invalid = "it does not say " + made_by + " made it";
        return record;
    }
    const auto files = j.find("files");
    if (files == j.end() || !(files->is_array() || files->is_object())) {
        record.invalid = "it lists no files";
        return record;
    }
    // A list of paths, or paths with the digest of each.
    for (auto it = files->begin(); it != files->end(); ++it) {
        const json& path = files->is_object() ? json(it.key()) : *it;
        if (!path.is_string() || (files->is_object() && !it->is_string())) {
            // A fresh record is returned so that the names gathered before the bad one are not
            // passed on.
            return FolderRecord{true, "its list of files is not one of names", {}, {}};
        }
        if (!is_pack_path(path.get<std::string>())) {
            return FolderRecord{true, "it names a file outside the folder, " + path.get<std::string>(), {}, {}};
        }
        record.files.insert(path.get<std::string>());
        if (files->is_object()) record.digests[it.key()] = it->get<std::string>();
    }
    // The record counts as the tool's own file even when its list leaves it out; otherwise
    // foreign_entries would report it.
    record.files.insert(file.filename().string());
    return record;
}

std::string file_record_text(const std::string& made_by, const fs::path& folder, const std::set<std::string>& files,
                             bool digests) {
    nlohmann::json j;
    j["made_by"] = made_by;
    if (digests) {
        j["files"] = nlohmann::json::object();
        // The files must already stand under `folder` in their final form, since their bytes are
        // read here.
        for (const std::string& f : files) j["files"][f] = file_digest(folder / f);
    } else {
        j["files"] = files;
    }
    return j.dump(1) + "\n";
}

std::string file_digest(const fs::path& path) {
    Hasher h;
    return h.add_file(path) ? h.hex() : std::string();
}

}  // namespace pack
