// Where a tool writes a folder it replaces whole (hadith-pack build's pack,
// the demo edition's source, the site's copy of a pack): OUT resolved once
// through its links, and what the folder there holds beside the files the
// tool's record says it made. Such a tool may only replace a folder all of
// whose files are its own, untouched, and none of whose inputs lies inside.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace pack {

namespace fs = std::filesystem;

// OUT as an absolute path with every link followed, a link at its end too
// (even one to a folder not made yet), and no trailing separator. False with
// `why` for a loop of links.
bool resolve_out(const fs::path& given, fs::path& resolved, std::string& why);

// A path with every link in it followed, as far as it exists.
fs::path resolved_path(const fs::path& path);

// True when `inner` is `outer` or lies inside it; both already resolved.
bool lies_within(const fs::path& inner, const fs::path& outer);

// A path a pack's record may list: relative, going down only.
bool is_pack_path(const std::string& path);

// The entries of `folder` that are not among `files` (paths relative to it)
// nor a folder leading to one of them: files by their path, folders with a
// trailing '/', links as files (never followed). A foreign folder is given
// once, not its contents.
std::vector<std::string> foreign_entries(const fs::path& folder, const std::set<std::string>& files);

// "a, b and 3 more": the first few of `names`, the rest counted.
std::string few_of(const std::vector<std::string>& names, std::size_t shown = 5);

// A tool that replaces a folder whole, as its messages name it.
struct FolderOwner {
    const char* tool;     // "hadith-pack"
    const char* made;     // what its folder is: "a pack made by hadith-pack"
    const char* record;   // the record it keeps in the folder: ".hadith-pack"
    const char* writing;  // what replaces the folder: "a build"
    const char* product;  // what it writes: "the pack"
};

// What the record in a folder says the tool wrote there.
struct FolderRecord {
    bool present = false;          // the folder has a record
    std::string invalid;           // why it is not one the tool wrote; empty when it is
    std::set<std::string> files;   // every file the tool wrote there, the record too
    // The digest (pack::Hasher) of each file whose bytes the record keeps:
    // such a file changed since is the user's, not the tool's.
    std::map<std::string, std::string> digests;
};

// One line on why `owner` may not put a new folder in place of `out` (resolved,
// as resolve_out gives it), or empty when it may: `out` is no folder, holds
// no record but something else, a record the tool did not write, or an entry
// the record does not list or a file changed since it was written.
std::string replace_refusal(const fs::path& out, const FolderOwner& owner, const FolderRecord& record);

// One line when `input`, a folder the tool reads (its `input_name`: "source",
// "pack"), and `out` overlap, both resolved: replacing `out` would delete the
// input, or the new folder would lie inside it. Empty when they are apart.
std::string overlap_refusal(const fs::path& out, const fs::path& input, const std::string& input_name,
                            const FolderOwner& owner);

// Reads a record as file_record_text writes it, made by `made_by`; a missing
// one is not `present`. Its files are checked with is_pack_path.
FolderRecord read_file_record(const fs::path& file, const std::string& made_by);

// The text of a record by `made_by` of `files` (paths in the folder): with
// `digests` the digest of each file under `folder` is kept, so that a later
// run knows it untouched.
std::string file_record_text(const std::string& made_by, const fs::path& folder, const std::set<std::string>& files,
                             bool digests);

// The digest of the file at `path`, or empty when it is no regular file.
std::string file_digest(const fs::path& path);

}  // namespace pack
