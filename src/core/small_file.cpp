/*
 * Replaces a file by way of a temporary in the same folder: create, write, sync, close, rename,
 * then sync the folder. Up to the rename, a failure deletes the temporary and leaves the old file
 * alone. A separate sweep finds temporaries left by interrupted saves, using the same prefix the
 * save builds its names from.
 */
#include "core/small_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace core {


namespace {

// "data/a.txt" gives "data", "/a.txt" gives "/" and a bare "a.txt" gives ".", so the result is
// never empty.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A save's temporary files are "<name>.tmp-XXXXXX" beside the file.
std::string temporary_prefix(const std::string& path) { return name_of(path) + ".tmp-"; }

}  // namespace

// Run this when no save of the same path is under way: a live temporary matches too, and its
// rename would then fail. A folder that cannot be opened is skipped without a report.
void remove_stale_temporaries(const std::string& path) {
    const std::string folder = folder_of(path);
    const std::string prefix = temporary_prefix(path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int dir_fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // For "a.txt" the prefix has 10 characters, so only 16-character names that begin with it
        // match.
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
            ::unlinkat(dir_fd, entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

bool write_atomically(const std::string& path, const std::string& text, std::string& reason) {
    auto fail = [&reason](const char* step, int error) {
        reason = std::string(std::strerror(error)) + " (" + step + ")";
        return false;
    };
    const std::string folder = folder_of(path);
    std::string temporary = folder + "/" + temporary_prefix(path) + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return fail("creating a temporary file", errno);

    // Callers pass errno as an argument, so it is read before unlink can change it.
    auto discard = [&](const char* step, int error) {
        ::unlink(temporary.c_str());
        return fail(step, error);
    };
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        // A return of 0 sets no errno, so EIO stands in; a short write just goes round again with
        // the rest.
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            return discard("writing the temporary file", error);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return discard("syncing the temporary file", error);
    }
    if (::close(fd) != 0) return discard("closing the temporary file", errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0) return discard("replacing the file", errno);

    // The rename itself only lasts a power loss once the folder is synced too;
    // if that fails the new file is in place but reported as not saved.
    const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return fail("opening the folder to sync it", errno);
    // EINVAL means the file system cannot sync a folder, which counts as success.
    const bool synced = ::fsync(dir_fd) == 0 || errno == EINVAL;
    const int error = errno;
    ::close(dir_fd);
    if (!synced) return fail("syncing the folder", error);
    return true;
}

}  // namespace core
