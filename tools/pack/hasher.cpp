// The digest of inputs and written files.
#include "hasher.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include <unistd.h>

#include "base/regular_file.h"

namespace pack {

// Folds bytes into a running hash and counts them; text and files both pass through here, so the
// order of calls matters.
void Hasher::add(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        h_ ^= p[i];
        h_ *= 0x100000001b3ull;
    }
    length_ += size;
}

void Hasher::add(const std::string& s) {
    add(s.data(), s.size());
    add("\0", 1);
}

bool Hasher::add_file(const std::filesystem::path& path) {
    const base::RegularFile file = base::open_regular_file(path.string());
    if (!file.is_open()) return false;
    std::vector<char> buf(1 << 16);
    for (;;) {
        const ssize_t got = ::read(file.fd(), buf.data(), buf.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        add(buf.data(), static_cast<std::size_t>(got));
    }
    // The text overload ends the file's entry with a NUL, and equal bytes in a .wav and an .mp3
    // differ.
    add(path.extension().string());
    return true;
}

std::string Hasher::hex() const {
    char buf[40];
    // Both halves are hexadecimal; with nothing added the result is cbf29ce484222325-0. At most 33
    // characters and a NUL are written.
    std::snprintf(buf, sizeof buf, "%016llx-%llx", static_cast<unsigned long long>(h_),
                  static_cast<unsigned long long>(length_));
    return buf;
}

}  // namespace pack
