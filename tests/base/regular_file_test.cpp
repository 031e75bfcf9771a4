// The regular-file openers, to read and to write: only regular files are
// opened, and whatever else is in a file's place is named for what it is, at
// once, without waiting.
#include "base/regular_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

#include "support/app_harness.h"

namespace {

using Status = base::RegularFile::Status;

// Runs the openers, and the check for a folder, against real entries made in a temporary directory
// of each test's own. The tables pair a path with the status and the exact wording expected, and
// one loop puts each row through the same call, so a new kind of entry needs only a row. Two tests
// then follow one opened file on: through a move and into a stdio stream when reading, and into a
// stream that is closed and read back when writing. What depends on file permissions is checked
// only when the effective user is not root.
TEST(RegularFile, OpensOnlyRegularFilesAndNamesWhatElseIsThere) {
    testing_support::TempDir dir;
    // The temporary stream is destroyed at the end of its statement, which flushes and closes it,
    // so all twelve bytes are in the file before anything below opens it.
    std::ofstream(dir.file("plain")) << "twelve bytes";
    std::filesystem::create_directory(dir.file("folder"));
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir.file("fifo"), dir.file("link-to-fifo"));
    std::filesystem::create_symlink(dir.file("plain"), dir.file("link-to-plain"));
    // A link that names itself: following it ends in an error from the system instead of a file,
    // and the table expects that to count as missing.
    std::filesystem::create_symlink(dir.file("loop"), dir.file("loop"));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sock_path = dir.file("sock");
    // Strictly less, because the path needs one byte more for its terminating zero. copy() below
    // writes none; the zero comes from addr having been cleared with {}.
    ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
    sock_path.copy(addr.sun_path, sock_path.size());
    // Binding is what puts the socket's entry into the directory. Nothing listens on it, as the
    // test needs only the entry.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Three different failures share the status missing: no entry of that name, a path that goes
    // on below a plain file, and a link that loops. A link that can be followed is judged by what
    // it leads to, so the two links have different outcomes.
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
        // Holds in both directions: an open file has a descriptor, and each refusal leaves a
        // negative one.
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
    // O_NONBLOCK must be off once the file is open, because the descriptor is handed on to code
    // that expects ordinary blocking reads.
    EXPECT_FALSE(::fcntl(fd, F_GETFL) & O_NONBLOCK);
    base::RegularFile moved = std::move(f);
    // The source of a move gives up its descriptor and reports -1, so two objects do not name the
    // same one. Reading f after the move is deliberate here.
    EXPECT_EQ(f.fd(), -1);
    // From here the stream owns the descriptor and the test has to close it with fclose; the
    // object is left with -1, as after a move.
    std::FILE* stream = moved.release_as_stdio();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(moved.fd(), -1);
    // Cleared and longer than the text: fread asks for 8 bytes and gets 3, and the zero that
    // follows them ends the string for the comparison.
    char buf[8] = {};
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, stream), 3u);
    EXPECT_STREQ(buf, "abc");
    std::fclose(stream);
}

TEST(RegularFile, AFolderInTheWayIsNamedInOneLine) {
    testing_support::TempDir dir;
    std::filesystem::create_directory(dir.file("folder"));
    std::ofstream(dir.file("plain")) << "x";
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // An empty problem means the path is a folder that can be used. A plain file gets a longer
    // wording here than other entries, since it is the folder that was asked for.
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
    // Root passes permission checks, so mode 0 would refuse it nothing. The mode is given back
    // afterwards, so that the folder can be opened again.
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

// Reads the whole file as bytes. A file that cannot be opened also gives an empty string, so an
// empty result does not by itself show that the file is there.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(RegularFile, AFileToWriteIsCreatedOrEmptiedAndAnythingElseIsRefusedUnopened) {
    testing_support::TempDir dir;
    std::ofstream(dir.file("plain")) << "twelve bytes";
    std::ofstream(dir.file("target")) << "kept whole";
    std::filesystem::create_directory(dir.file("folder"));
    // A FIFO without a reader: opened to write, it would wait for one for ever.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir.file("target"), dir.file("link-to-file"));
    std::filesystem::create_symlink(dir.file("fifo"), dir.file("link-to-fifo"));
    std::filesystem::create_symlink(dir.file("nowhere"), dir.file("dangling"));
    // An absent file is the ordinary case when writing, so it has no missing status here: where
    // the folder above is absent, or is a plain file, the result is unwritable with the system's
    // own words.
    const struct {
        std::string path;
        Status status;
        const char* problem;
    } cases[] = {
        {dir.file("new"), Status::open, ""},
        {dir.file("plain"), Status::open, ""},
        {dir.file("folder"), Status::not_a_file, "a folder"},
        {dir.file("fifo"), Status::not_a_file, "a FIFO"},
        {"/dev/null", Status::not_a_file, "a device"},
        // A link is not followed: the file it names is not emptied, and one
        // that names nothing makes no file there.
        {dir.file("link-to-file"), Status::not_a_file, "a symbolic link"},
        {dir.file("link-to-fifo"), Status::not_a_file, "a symbolic link"},
        {dir.file("dangling"), Status::not_a_file, "a symbolic link"},
        {dir.file("no-such-folder/file"), Status::unwritable, "unwritable (No such file or directory)"},
        {dir.file("plain/under"), Status::unwritable, "unwritable (Not a directory)"},
    };
    for (const auto& c : cases) {
        const base::RegularFile f = base::create_regular_file(c.path);
        EXPECT_EQ(f.status(), c.status) << c.path;
        EXPECT_EQ(f.problem(), c.problem) << c.path;
        EXPECT_EQ(f.fd() >= 0, c.status == Status::open) << c.path;
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("new")));
    // These checks look at the disk after the loop: plain has lost its twelve bytes, while the
    // link's target still has its text. The FIFO must still be a FIFO, not a regular file put in
    // its place.
    EXPECT_EQ(contents(dir.file("plain")), "");
    EXPECT_EQ(contents(dir.file("target")), "kept whole");
    EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere")));
    EXPECT_EQ(std::filesystem::status(dir.file("fifo")).type(), std::filesystem::file_type::fifo);
}

TEST(RegularFile, AFileOpenedToWriteWritesBlockingThroughStdio) {
    testing_support::TempDir dir;
    // Longer than what is written later, so that leftovers would show: without emptying, writing
    // "new" over the start would leave "newolder and longer text".
    std::ofstream(dir.file("log")) << "an older and longer text";
    base::RegularFile f = base::create_regular_file(dir.file("log"));
    ASSERT_TRUE(f.is_open());
    EXPECT_EQ(f.size(), 0);
    EXPECT_FALSE(::fcntl(f.fd(), F_GETFL) & O_NONBLOCK);
    std::FILE* stream = f.release_as_stdio();
    ASSERT_NE(stream, nullptr);
    EXPECT_GE(std::fputs("new", stream), 0);
    // stdio may hold the text in its buffer until the close, so a failed write can first show in
    // what fclose returns. The file is read back only after that.
    EXPECT_EQ(std::fclose(stream), 0);
    EXPECT_EQ(contents(dir.file("log")), "new");
}

TEST(RegularFile, AFileTheUserMayNotWriteSaysSo) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes every file";
    testing_support::TempDir dir;
    std::ofstream(dir.file("locked")) << "x";
    ::chmod(dir.file("locked").c_str(), 0400);
    EXPECT_EQ(base::create_regular_file(dir.file("locked")).problem(), "unwritable (Permission denied)");
    // Mode 0400 still lets the owner read, so the text can be checked: the refused open must not
    // have emptied the file.
    EXPECT_EQ(contents(dir.file("locked")), "x");
}

}  // namespace
