// Small text files read with POSIX calls after base::open_regular_file has
// looked at what is in a file's place.
#include "base/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "base/regular_file.h"

namespace base {

std::string TextFile::problem() const {
    switch (status) {
    case Status::read:
        return {};
    case Status::missing:
        return "missing";
    case Status::not_a_file:
        return kind.empty() ? "not a regular file" : kind;
    case Status::unreadable:
        return reason.empty() ? "unreadable" : "unreadable (" + reason + ")";
    // Uses the cap stored by read_text_file, so a cap of 4096 gives "larger than 4096 bytes".
    case Status::too_large:
        return "larger than " + std::to_string(cap) + " bytes";
    }
    return {};
}

TextFile read_text_file(const std::string& path, std::size_t cap) {
    TextFile file;
    file.cap = cap;
    RegularFile opened = open_regular_file(path);
    switch (opened.status()) {
    case RegularFile::Status::open:
        break;
    case RegularFile::Status::missing:
        file.status = TextFile::Status::missing;
        return file;
    case RegularFile::Status::not_a_file:
        file.status = TextFile::Status::not_a_file;
        file.kind = opened.kind();
        return file;
    // A file opened to read is never unwritable; both are a reason from the system.
    case RegularFile::Status::unreadable:
    case RegularFile::Status::unwritable:
        file.status = TextFile::Status::unreadable;
        file.reason = opened.reason();
        return file;
    }
    file.status = TextFile::Status::read;
    char buf[4096];
    // One byte past the cap tells an oversized file from one just at it.
    while (file.text.size() <= cap) {
        const std::size_t want = std::min(sizeof buf, cap + 1 - file.text.size());
        const ssize_t n = ::read(opened.fd(), buf, want);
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
    if (!file.read()) file.text.clear();
    return file;
}

}  // namespace base
