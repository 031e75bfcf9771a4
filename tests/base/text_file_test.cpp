// The small-file reader: whole files under the cap, and each way of failing told apart.
#include "base/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "support/app_harness.h"

namespace {

using Status = base::TextFile::Status;

TEST(TextFile, ReadsWholeFilesUpToTheCap) {
    testing_support::TempDir dir;
    struct Case {
        std::string bytes;
        std::size_t cap;
        Status status;
    };
    const Case table[] = {
        {"", 0, Status::read},
        {std::string("a\0b\r\n", 5), 5, Status::read},  // bytes as they are
        {std::string(10000, 'x'), 10000, Status::read},  // just at the cap, over several reads
        {std::string(10001, 'x'), 10000, Status::too_large},
        {"x", 0, Status::too_large},
    };
    for (const Case& c : table) {
        const std::string path = dir.file("f");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        const base::TextFile f = base::read_text_file(path, c.cap);
        EXPECT_EQ(f.status, c.status) << c.bytes.size() << " bytes, cap " << c.cap;
        EXPECT_EQ(f.text, c.status == Status::read ? c.bytes : "") << c.bytes.size() << " bytes";
    }
    std::ofstream(dir.file("f"), std::ios::trunc) << "12345678901";
    EXPECT_EQ(base::read_text_file(dir.file("f"), 10).problem(), "larger than 10 bytes");
}

TEST(TextFile, AnythingButARegularFileIsNeverRead) {
    testing_support::TempDir dir;
    std::ofstream(dir.file("plain")) << "text";
    std::filesystem::create_directory(dir.file("folder"));
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // A FIFO without a writer would stall a reader that waits for one.
    const struct {
        const char* name;
        Status status;
        const char* problem;
    } cases[] = {{"none", Status::missing, "missing"},
                 {"plain/under", Status::missing, "missing"},
                 {"folder", Status::not_a_file, "a folder"},
                 {"fifo", Status::not_a_file, "a FIFO"},
                 {"/dev/null", Status::not_a_file, "a device"}};
    for (const auto& c : cases) {
        const std::string path = c.name[0] == '/' ? std::string(c.name) : dir.file(c.name);
        const base::TextFile f = base::read_text_file(path, 100);
        EXPECT_EQ(f.status, c.status) << c.name;
        EXPECT_EQ(f.problem(), c.problem) << c.name;
        EXPECT_TRUE(f.text.empty()) << c.name;
    }
}

TEST(TextFile, AReadThatFailsIsUnreadable) {
    // A regular file whose first bytes cannot be read, whoever runs the test.
    const base::TextFile f = base::read_text_file("/proc/self/mem", 100);
    EXPECT_EQ(f.status, Status::unreadable);
    EXPECT_EQ(f.problem().rfind("unreadable (", 0), 0u) << f.problem();
}

}  // namespace
