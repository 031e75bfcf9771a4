// Swapping a finished pack folder into place.
#include "pack_folder.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "base/number.h"

namespace tools {

namespace fs = std::filesystem;

bool replace_folder(const fs::path& fresh, const fs::path& target) {
    std::error_code ec;
    if (!fs::is_directory(fresh, ec)) return false;
    if (!fs::exists(target, ec)) {
        fs::rename(fresh, target, ec);
        return !ec;
    }
    // The exchange fails where the kernel or file system lacks it; any failure falls through to
    // the two renames below.
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        fs::remove_all(fresh, ec);  // the old pack now goes by the temporary name
        return true;
    }
    const fs::path old = target.string() + ".old-" + std::to_string(::getpid());
    fs::rename(target, old, ec);
    if (ec) return false;
    fs::rename(fresh, target, ec);
    if (ec) {
        // Puts the old pack back under its name; the result stays false whether or not this rename
        // works.
        fs::rename(old, target, ec);
        return false;
    }
    fs::remove_all(old, ec);
    return true;
}

void remove_stale_temporaries(const fs::path& target) {
    std::error_code ec;
    const std::string prefix = target.filename().string() + ".tmp-";
    for (const auto& e : fs::directory_iterator(target.parent_path(), ec)) {
        const std::string name = e.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        // The lower bound keeps out 0, which kill() would take as the caller's own process group.
        // For target "a", "a.tmp-123" gives 123, while "a.tmp-12x" was skipped above.
        const std::optional<int> pid = base::parse_number(digits, 1, 999999999);
        if (!pid) continue;
        // Signal 0 sends nothing and only tests that the process exists. EPERM means it runs under
        // another user, so only ESRCH lets the folder go.
        if (::kill(static_cast<pid_t>(*pid), 0) != 0 && errno == ESRCH) fs::remove_all(e.path(), ec);
    }
}

bool write_new_file(const fs::path& path, const std::string& bytes, std::string& why) {
    // O_EXCL makes an existing name fail here, so the unlink below can only hit a file this call
    // created.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    int error = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than asked, so each round resumes at `done`.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A return of 0 sets no errno, so it is reported as a full disk.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Closing can report a delayed write error; an earlier error is kept as the cause.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0) return true;
    why = std::strerror(error);
    ::unlink(path.c_str());
    return false;
}

}  // namespace tools
