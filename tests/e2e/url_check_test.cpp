// The check every web address passes before it reaches the browser.
#include "platform/url_check.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlCheck, AcceptsPlainHttpsAddresses) {
    for (const char* url : {"https://www.facebook.com/hadithreader", "https://example.org", "https://a",
                            "https://example.org/", "https://host-1.example:8443/a/b?c=d#e",
                            "https://example.org:1/x@y", "https://EXAMPLE.org/%20"}) {
        EXPECT_TRUE(platform::url_is_safe(url)) << url;
    }
    EXPECT_TRUE(platform::url_is_safe("https://e.org/" + std::string(2048 - 14, 'a')));
}

TEST(UrlCheck, RefusesAnythingElse) {
    const std::string table[] = {
        "",
        "http://example.org",             // not https
        "HTTPS://example.org",            // exactly the lower-case scheme
        "https:/example.org",
        "https://",                       // no host
        "https:///path",
        "-https://example.org",           // would be read as an option
        "example.org",                    // would be read as a file
        "file:///etc/passwd",
        "https://user@example.org",       // no user part
        "https://example.org@evil.org",
        "https://exa mple.org",           // space
        "https://example.org/a b",
        "https://example.org\\@evil.org", // backslash
        "https://example.org/\t",
        "https://example.org/\x7f",
        "https://ex\xc3\xa4mple.org",     // not ASCII
        "https://example.org:",           // empty port
        "https://example.org:99999",      // no such port
        "https://example.org:123456",
        "https://example.org:80x",
        "https://example.org?q=1",        // a path must start with '/'
        "https://example.org#top",
        "https://exa_mple.org",
        std::string("https://example.org/\0x", 22),
        "https://e.org/" + std::string(2048 - 13, 'a'),  // one byte too long
    };
    for (const std::string& url : table) EXPECT_FALSE(platform::url_is_safe(url)) << url;
}

}  // namespace
