// Where a build writes: OUT resolved once through its links, and what the
// folder there holds beside the files the pack's record says the build made.
// A build replaces OUT whole, so it may only replace a folder all of whose
// files are its own.
#pragma once

#include <cstddef>
#include <filesystem>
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

}  // namespace pack
