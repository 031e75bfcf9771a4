// The one opener of the files the app and its tools read or write: regular files only.
#include "base/regular_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

RegularFile::RegularFile(RegularFile&& other) noexcept
    : status_(other.status_), fd_(std::exchange(other.fd_, -1)), size_(other.size_), kind_(std::move(other.kind_)),
      reason_(std::move(other.reason_)), writing_(other.writing_) {
    other.status_ = Status::missing;
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        status_ = std::exchange(other.status_, Status::missing);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        kind_ = std::move(other.kind_);
        reason_ = std::move(other.reason_);
        writing_ = other.writing_;
    }
    return *this;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::string RegularFile::problem() const {
    switch (status_) {
    case Status::open:
        return {};
    case Status::missing:
        return "missing";
    case Status::not_a_file:
        return kind_;
    case Status::unreadable:
        return reason_.empty() ? "unreadable" : "unreadable (" + reason_ + ")";
    case Status::unwritable:
        return reason_.empty() ? "unwritable" : "unwritable (" + reason_ + ")";
    }
    return {};
}

std::string RegularFile::why_not_written() const {
    if (status_ == Status::not_a_file) return "it is " + kind_ + ", not a regular file";
    return reason_.empty() ? problem() : reason_;
}

int RegularFile::release() { return std::exchange(fd_, -1); }

std::FILE* RegularFile::release_as_stdio() {
    if (fd_ < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd_, writing_ ? "wb" : "rb");
    if (stream) fd_ = -1;
    return stream;
}

std::string kind_of_mode(unsigned mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a regular file";
}

std::string folder_problem(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == ENAMETOOLONG) return "missing";
        return "unreadable (" + std::string(std::strerror(errno)) + ")";
    }
    if (S_ISREG(st.st_mode)) return "a file, not a folder";
    if (!S_ISDIR(st.st_mode)) return kind_of_mode(st.st_mode);
    // Its files are reached through it (x) and it is listed (r).
    if (::access(path.c_str(), R_OK | X_OK) != 0) return "unreadable (" + std::string(std::strerror(errno)) + ")";
    return {};
}

RegularFile open_regular_file(const std::string& path) {
    RegularFile file;
    // O_NONBLOCK: a FIFO without a writer opens at once instead of stalling,
    // and is then refused as no regular file. O_NOCTTY: a terminal device in
    // a file's place never becomes the app's.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const bool absent = errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == ENAMETOOLONG;
        file.status_ = absent ? RegularFile::Status::missing : RegularFile::Status::unreadable;
        if (!absent) file.reason_ = std::strerror(errno);
        return file;
    }
    file.keep_if_regular(fd);
    return file;
}

void RegularFile::keep_if_regular(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        status_ = writing_ ? Status::unwritable : Status::unreadable;
        reason_ = std::strerror(errno);
        ::close(fd);
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        status_ = Status::not_a_file;
        kind_ = kind_of_mode(st.st_mode);
        ::close(fd);
        return;
    }
    // A regular file reads and writes the same either way; readers that hand
    // the descriptor on (stdio, decoders) expect a blocking one.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    status_ = Status::open;
    fd_ = fd;
    size_ = static_cast<long long>(st.st_size);
}

RegularFile create_regular_file(const std::string& path) {
    RegularFile file;
    file.writing_ = true;
    auto refuse = [&file](const std::string& kind) {
        file.status_ = RegularFile::Status::not_a_file;
        file.kind_ = kind;
        return std::move(file);
    };
    // Opening a FIFO to write waits for a reader, and opening a device may
    // act on it: what is there is looked at first, the link itself and not
    // where it leads, and opened only when it is a regular file.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return refuse(kind_of_mode(st.st_mode));
    // Something put there since is refused all the same: O_NOFOLLOW for a
    // link, O_NONBLOCK for a FIFO, O_NOCTTY for a terminal; no O_TRUNC, as
    // only a regular file is emptied.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) {
        if (errno == ELOOP) return refuse(kind_of_mode(S_IFLNK));
        file.status_ = RegularFile::Status::unwritable;
        file.reason_ = std::strerror(errno);
        return file;
    }
    file.keep_if_regular(fd);
    if (file.is_open() && ::ftruncate(file.fd_, 0) != 0) {
        file.status_ = RegularFile::Status::unwritable;
        file.reason_ = std::strerror(errno);
        ::close(file.release());
    }
    file.size_ = 0;
    return file;
}

}  // namespace base
