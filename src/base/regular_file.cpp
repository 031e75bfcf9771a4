// The one opener of files the app and its tools read: regular files only.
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
      reason_(std::move(other.reason_)) {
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
    }
    return {};
}

int RegularFile::release() { return std::exchange(fd_, -1); }

std::FILE* RegularFile::release_as_stdio() {
    if (fd_ < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd_, "rb");
    if (stream) fd_ = -1;
    return stream;
}

std::string kind_of_mode(unsigned mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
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
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        file.status_ = RegularFile::Status::unreadable;
        file.reason_ = std::strerror(errno);
        ::close(fd);
        return file;
    }
    if (!S_ISREG(st.st_mode)) {
        file.status_ = RegularFile::Status::not_a_file;
        file.kind_ = kind_of_mode(st.st_mode);
        ::close(fd);
        return file;
    }
    // A regular file reads the same either way; readers that hand the
    // descriptor on (stdio, decoders) expect a blocking one.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.status_ = RegularFile::Status::open;
    file.fd_ = fd;
    file.size_ = static_cast<long long>(st.st_size);
    return file;
}

}  // namespace base
