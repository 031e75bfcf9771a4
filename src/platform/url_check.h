// Decides whether a web address is safe to hand to the system's browser.
#pragma once

#include <string>

namespace platform {

// The longest address accepted.
constexpr std::size_t max_url_length = 2048;

// True for `https://` followed by a host of letters, digits, dots and hyphens,
// an optional `:port` and an optional path starting with '/'; at most 2048
// bytes of printable ASCII without spaces or backslashes. The browser launcher
// takes an argument starting with '-' as an option and one without a scheme as
// a file, so nothing else may reach it.
bool url_is_safe(const std::string& url);

}  // namespace platform
