// The regular-file opener: only regular files are opened, and whatever else is
// in a file's place is named for what it is, at once, without waiting.
#include "base/regular_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

#include "support/app_harness.h"

namespace {

using Status = base::RegularFile::Status;

// Checks how base::open_regular_file and base::folder_problem judge what stands at a path. Real
// files, folders, FIFOs, links and a socket are made in a temporary folder, then the status, the
// problem text and the descriptor are compared with a table. Other tests follow the descriptor
// through a move and its release to a stdio stream, or take permissions away, which does not stop
// root and so is skipped for it.
TEST(RegularFile, OpensOnlyRegularFilesAndNamesWhatElseIsThere) {
    testing_support::TempDir dir;
    std::ofstream(dir.file("plain")) << "twelve bytes";
    std::filesystem::create_directory(dir.file("folder"));
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir.file("fifo"), dir.file("link-to-fifo"));
    std::filesystem::create_symlink(dir.file("plain"), dir.file("link-to-plain"));
    // A link to itself: following it ends in an error, and the opener counts that as missing.
    std::filesystem::create_symlink(dir.file("loop"), dir.file("loop"));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sock_path = dir.file("sock");
    // sun_path is a small fixed array, and copy adds no terminator. A path strictly shorter than
    // the array leaves at least one zero byte from addr{} to end it.
    ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
    sock_path.copy(addr.sun_path, sock_path.size());
    // bind is what creates the socket file at the path.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const struct {
        std::string path;
        Status status;
        const char* problem;
    } cases[] = {
        {dir.file("plain"), Status::open, ""},
        {dir.file("link-to-plain"), Status::open, ""},
        {dir.file("none"), Status::missing, "missing"},
        {dir.file("plain/under"), Status::missing, "missing"},
        {dir.file("loop"), Status::missing, "missing"},
        {dir.file("folder"), Status::not_a_file, "a folder"},
        // A FIFO without a writer: a blocking open would wait for one for ever.
        {dir.file("fifo"), Status::not_a_file, "a FIFO"},
        {dir.file("link-to-fifo"), Status::not_a_file, "a FIFO"},
        {"/dev/null", Status::not_a_file, "a device"},
        // A socket cannot be opened at all; what the system says is kept.
        {sock_path, Status::unreadable, "unreadable (No such device or address)"},
    };
    for (const auto& c : cases) {
        const base::RegularFile f = base::open_regular_file(c.path);
        EXPECT_EQ(f.status(), c.status) << c.path;
        EXPECT_EQ(f.problem(), c.problem) << c.path;
        // A descriptor is held exactly when the status is open.
        EXPECT_EQ(f.fd() >= 0, c.status == Status::open) << c.path;
    }
    ::close(sock);
    EXPECT_EQ(base::open_regular_file(dir.file("plain")).size(), 12);
}

TEST(RegularFile, AnOpenedFileReadsBlockingAndHandsItsDescriptorOver) {
    testing_support::TempDir dir;
    std::ofstream(dir.file("plain")) << "abc";
    base::RegularFile f = base::open_regular_file(dir.file("plain"));
    ASSERT_TRUE(f.is_open());
    const int fd = f.fd();
    // Opening a FIFO without waiting for a writer needs O_NONBLOCK; the flag must be gone once the
    // descriptor is handed out for reading.
    EXPECT_FALSE(::fcntl(fd, F_GETFL) & O_NONBLOCK);
    base::RegularFile moved = std::move(f);
    // The moved-from object holds -1, so the descriptor has one owner.
    EXPECT_EQ(f.fd(), -1);
    std::FILE* stream = moved.release_as_stdio();
    ASSERT_NE(stream, nullptr);
    // The stream owns the descriptor now and fclose closes it; an object that still held it could
    // close it a second time.
    EXPECT_EQ(moved.fd(), -1);
    char buf[8] = {};
    // Three of the eight zeroed bytes are filled, so buf is still a terminated string.
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, stream), 3u);
    EXPECT_STREQ(buf, "abc");
    std::fclose(stream);
}

TEST(RegularFile, AFolderInTheWayIsNamedInOneLine) {
    testing_support::TempDir dir;
    std::filesystem::create_directory(dir.file("folder"));
    std::ofstream(dir.file("plain")) << "x";
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // An empty problem means the folder can be used.
    const struct {
        std::string path;
        const char* problem;
    } cases[] = {
        {dir.file("folder"), ""},
        {dir.file("none"), "missing"},
        {dir.file("plain"), "a file, not a folder"},
        {dir.file("fifo"), "a FIFO"},
        {"/dev/null", "a device"},
    };
    for (const auto& c : cases) EXPECT_EQ(base::folder_problem(c.path), c.problem) << c.path;
    if (::geteuid() != 0) {
        ::chmod(dir.file("folder").c_str(), 0);
        EXPECT_EQ(base::folder_problem(dir.file("folder")), "unreadable (Permission denied)");
        ::chmod(dir.file("folder").c_str(), 0700);
    }
}

TEST(RegularFile, AFileTheUserMayNotReadSaysSo) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    testing_support::TempDir dir;
    std::ofstream(dir.file("secret")) << "x";
    ::chmod(dir.file("secret").c_str(), 0);
    EXPECT_EQ(base::open_regular_file(dir.file("secret")).problem(), "unreadable (Permission denied)");
}

}  // namespace
