// Swapping a finished pack folder into place.
#include "pack_folder.h"

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace tools {

namespace fs = std::filesystem;

bool replace_folder(const fs::path& fresh, const fs::path& target) {
    std::error_code ec;
    if (!fs::is_directory(fresh, ec)) return false;
    if (!fs::exists(target, ec)) {
        fs::rename(fresh, target, ec);
        return !ec;
    }
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        fs::remove_all(fresh, ec);  // the old pack now goes by the temporary name
        return true;
    }
    const fs::path old = target.string() + ".old-" + std::to_string(::getpid());
    fs::rename(target, old, ec);
    if (ec) return false;
    fs::rename(fresh, target, ec);
    if (ec) {
        fs::rename(old, target, ec);
        return false;
    }
    fs::remove_all(old, ec);
    return true;
}

}  // namespace tools
