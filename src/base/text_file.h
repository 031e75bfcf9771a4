// The one reader of small text files: settings, scripts, titles, layouts.
#pragma once

#include <cstddef>
#include <string>

namespace base {

struct TextFile {
    enum class Status {
        read,
        missing,
        // Something other than a regular file in its place: a folder, a FIFO, a device.
        not_a_file,
        unreadable,
        too_large,
    };
    Status status = Status::missing;
    std::string text;     // the whole file when read, else empty
    std::size_t cap = 0;  // the cap it was read with
    // Why it could not be read, from the system, when unreadable.
    std::string reason;
    // What is in its place when it is not a regular file ("a FIFO", "a folder").
    std::string kind;

    bool read() const { return status == Status::read; }
    // What went wrong, for a message after the file's name: "missing", what
    // is there instead ("a FIFO", "a folder", "a device"), "unreadable (...)"
    // or "larger than N bytes"; empty when read.
    std::string problem() const;
};

// Reads a whole file of at most `cap` bytes, opened with base::open_regular_file:
// anything but a regular file (a folder, a FIFO, a device) is never read and
// never waited on; a file over
// the cap is told apart from a missing one, and no more than one byte past
// the cap is read from it.
TextFile read_text_file(const std::string& path, std::size_t cap);

}  // namespace base
