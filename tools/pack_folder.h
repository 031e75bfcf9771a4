// Puts a freshly written folder in place of an old one in one step, and
// writes the new files that go into it.
#pragma once

#include <filesystem>
#include <string>

namespace tools {

// Replaces `target` by `fresh` (two folders on the same file system). Where
// the system can exchange the two names at once a reader sees the old pack
// or the new one, never a mix; elsewhere the old one is moved aside first.
// The old folder is deleted afterwards. False leaves `target` as it was.
bool replace_folder(const std::filesystem::path& fresh, const std::filesystem::path& target);

// Removes the temporary folders "<target>.tmp-<pid>" that writers killed part
// way left behind beside `target`: those whose process is gone.
void remove_stale_temporaries(const std::filesystem::path& target);

// Writes `bytes` to a file made at `path`, never through a link nor over
// anything already there; readable by all, as everything a tool publishes.
// False with `why` ("File exists", "No space left on device"), leaving no
// part-written file.
bool write_new_file(const std::filesystem::path& path, const std::string& bytes, std::string& why);

}  // namespace tools
