// Small files the app keeps in its data folder: read whole up to a size cap,
// and replaced atomically (a temporary file beside it, flushed and synced,
// renamed over the old one), so a crash or a full disk never leaves a broken file.
#pragma once

#include <cstddef>
#include <string>

namespace core {

struct SmallFile {
    enum class Status {
        read,
        missing,
        // Something other than a regular file in its place: a folder, a FIFO, a device.
        not_a_file,
        // It could not be opened or read; `reason` says why.
        unreadable,
    };
    Status status = Status::missing;
    // Up to cap + 1 bytes, so that an oversized file is seen as such; empty
    // unless the file was read.
    std::string text;
    std::string reason;
};

// O_NONBLOCK, so that a FIFO in the file's place cannot stall the app.
SmallFile read_small_file(const std::string& path, std::size_t cap);

// Replaces the file at `path` with `text`, or leaves it untouched and says why.
bool write_atomically(const std::string& path, const std::string& text, std::string& reason);

// Removes the temporaries a writer killed mid-save left beside `path`; they
// are never read.
void remove_stale_temporaries(const std::string& path);

}  // namespace core
