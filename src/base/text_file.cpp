// Small text files read with POSIX calls, so that what is in a file's place
// is looked at before a byte is read from it.
#include "base/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

std::string TextFile::problem() const {
    switch (status) {
    case Status::read:
        return {};
    case Status::missing:
        return "missing";
    case Status::not_a_file:
        return "not a file";
    case Status::unreadable:
        return reason.empty() ? "unreadable" : "unreadable (" + reason + ")";
    case Status::too_large:
        return "larger than " + std::to_string(cap) + " bytes";
    }
    return {};
}

TextFile read_text_file(const std::string& path, std::size_t cap) {
    TextFile file;
    file.cap = cap;
    // O_NONBLOCK: a FIFO without a writer opens at once instead of stalling,
    // and is then refused as no regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const bool absent = errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == ENAMETOOLONG;
        file.status = absent ? TextFile::Status::missing : TextFile::Status::unreadable;
        if (!absent) file.reason = std::strerror(errno);
        return file;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        file.status = TextFile::Status::unreadable;
        file.reason = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        file.status = TextFile::Status::not_a_file;
    } else {
        file.status = TextFile::Status::read;
        char buf[4096];
        // One byte past the cap tells an oversized file from one just at it.
        while (file.text.size() <= cap) {
            const std::size_t want = std::min(sizeof buf, cap + 1 - file.text.size());
            const ssize_t n = ::read(fd, buf, want);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                file.status = TextFile::Status::unreadable;
                file.reason = std::strerror(errno);
                break;
            }
            if (n == 0) break;
            file.text.append(buf, static_cast<std::size_t>(n));
        }
        if (file.status == TextFile::Status::read && file.text.size() > cap) file.status = TextFile::Status::too_large;
    }
    ::close(fd);
    if (!file.read()) file.text.clear();
    return file;
}

}  // namespace base
