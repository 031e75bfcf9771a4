// Opens a file, to read or to write, only when it is a regular file, so that
// a FIFO, a device or a folder in a file's place is named for what it is and
// never waited on.
#pragma once

#include <cstdio>
#include <string>

namespace base {

class RegularFile {
public:
    enum class Status {
        open,
        missing,
        // Something other than a regular file in its place: a folder, a FIFO, a
        // device (or, for a file to write, a symbolic link).
        not_a_file,
        unreadable,
        // A file to write that the system would not open or create.
        unwritable,
    };

    RegularFile() = default;
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    Status status() const { return status_; }
    bool is_open() const { return status_ == Status::open; }
    // The open descriptor (blocking reads, closed on exec), or -1.
    int fd() const { return fd_; }
    // Its size in bytes when open.
    long long size() const { return size_; }
    // What is in the file's place when it is not a regular file: "a folder",
    // "a FIFO", "a device", "a socket", "a symbolic link".
    const std::string& kind() const { return kind_; }
    // Why it could not be opened, from the system, when unreadable or unwritable.
    const std::string& reason() const { return reason_; }
    // What went wrong, for a message after the file's name: "missing", "a
    // FIFO", "a folder", "unreadable (Permission denied)", "unwritable (No
    // such file or directory)"; empty when open.
    std::string problem() const;
    // The same after "cannot write FILE: ", for a file opened to be written:
    // "it is a FIFO, not a regular file", or the system's reason.
    std::string why_not_written() const;

    // Hands the descriptor over to the caller, who closes it.
    int release();
    // Hands the descriptor over as a stdio stream, read or written in binary
    // as it was opened (null when not open or when the stream cannot be
    // made); the caller closes it.
    std::FILE* release_as_stdio();

    friend RegularFile open_regular_file(const std::string& path);

// Opens `path` to be written from its start, emptied, or creates it (mode 0666
// less the umask), without ever waiting: whatever is at the path is looked at
// before it is opened, so that a FIFO (which would wait for a reader), a
// device or a folder is refused without being opened; a symbolic link is
// refused too rather than followed, so that a file elsewhere is never emptied.
RegularFile create_regular_file(const std::string& path);
    friend RegularFile create_regular_file(const std::string& path);

private:
    Status status_ = Status::missing;
    int fd_ = -1;
    long long size_ = 0;
    std::string kind_;
    std::string reason_;
    bool writing_ = false;

    // Keeps `fd` when it is a regular file (made blocking again), else closes
    // it and says what it is.
    void keep_if_regular(int fd);
};

// Opens `path` for reading without ever waiting: with O_NONBLOCK, so that a
// FIFO without a writer does not stall the open, then looked at with fstat
// and refused unless it is a regular file (after following links).
RegularFile open_regular_file(const std::string& path);

// Opens `path` to be written from its start, emptied, or creates it (mode 0666
// less the umask), without ever waiting: whatever is at the path is looked at
// before it is opened, so that a FIFO (which would wait for a reader), a
// device or a folder is refused without being opened; a symbolic link is
// refused too rather than followed, so that a file elsewhere is never emptied.
RegularFile create_regular_file(const std::string& path);

// What keeps the folder at `path` from being read ("missing", "a file, not
// a folder", "a FIFO", "unreadable (Permission denied)"), or empty when its
// files can be opened: one line for the folder instead of one for every file in it.
std::string folder_problem(const std::string& path);

// What a stat mode that is not a regular file's is, as a message says it.
std::string kind_of_mode(unsigned mode);

}  // namespace base
