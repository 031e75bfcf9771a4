// A digest of bytes, text and files: what a build's inputs were, and what a
// tool wrote into a folder, so that a later run tells them apart from changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace pack {

// 64-bit FNV-1a over everything added, with the count of bytes beside it.
// Not for secrets: it tells a change from no change.
class Hasher {
public:
    void add(const void* data, std::size_t size);
    // The text and a NUL after it, so that "ab" + "c" differs from "a" + "bc".
    void add(const std::string& s);
    // The file's bytes and its extension. False for anything but a regular
    // file, which is never waited on.
    bool add_file(const std::filesystem::path& path);
    std::string hex() const;

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
    std::uint64_t length_ = 0;
};

}  // namespace pack
