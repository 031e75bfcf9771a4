#include "platform/url_check.h"

#include "base/number.h"

namespace platform {

namespace {

bool host_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

}  // namespace

bool url_is_safe(const std::string& url) {
    if (url.size() > max_url_length) return false;
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x21 || u > 0x7e || c == '\\') return false;
    }
    const std::string scheme = "https://";
    if (url.compare(0, scheme.size(), scheme) != 0) return false;
    std::size_t i = scheme.size();
    const std::size_t host_start = i;
    while (i < url.size() && host_char(url[i])) ++i;
    if (i == host_start) return false;
    if (i < url.size() && url[i] == ':') {
        const std::size_t port_start = ++i;
        while (i < url.size() && url[i] >= '0' && url[i] <= '9') ++i;
        const std::size_t digits = i - port_start;
        if (digits == 0 || digits > 5 ||
            !base::parse_number<int>(std::string_view(url).substr(port_start, digits), 0, 65535))
            return false;
    }
    // Whatever follows the host must be a path; '@', '?' or '#' straight after
    // the host would let the host part be read another way.
    return i == url.size() || url[i] == '/';
}

}  // namespace platform
