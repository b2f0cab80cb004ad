/*
 * Checks line reading, CR LF writing and the replacement of a whole file through a temporary one,
 * by comparing the bytes on disk in a scratch folder. An atomic writer is opened, written to and
 * committed; until the commit the target keeps its old bytes, and an earlier write failure makes
 * the commit fail too. Failures are injected by a budget of bytes or by the number of the host
 * call that is to fail, for as long as a scope object lives. Counting the folder's entries shows
 * whether a temporary file was left behind.
 */
#include "host/files/text_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "host/call_fault.h"
#include "host/write_fault.h"
#include "test_support/scratch_dir.h"

namespace tk::host {
namespace {

namespace fs = std::filesystem;

// EXPECT is used because ASSERT needs a void function; if the open fails, read_line returns false
// at once and the result is empty.
std::vector<std::string> read_lines(const std::string& path) {
    TextReader r;
    EXPECT_TRUE(r.open(path));
    std::vector<std::string> lines;
    std::string line;
    while (r.read_line(line))
        lines.push_back(line);
    return lines;
}

std::size_t file_count(const std::string& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
}

// Only the one CR right before an LF belongs to the line end, so a\r\r\n reads as a\r. An empty
// file has no lines, while two bare line ends give two empty ones.
TEST(TextReader, TextModeLines) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},    // last line without a line end counts
        {"a\rb\r\n", {"a\rb"}},  // a lone CR stays
        {"a\r\r\n", {"a\r"}},
        {"end\r", {"end\r"}},
        {"x\r\n\x1a", {"x", "\x1a"}},  // Ctrl-Z passes through
        {"\r\n\r\n", {"", ""}},
        {std::string("n\0l\r\n", 5), {std::string("n\0l", 3)}},
        {"", {}},
    };
    test::ScratchDir dir;
    for (const Case& c : cases) {
        dir.write("t.txt", c.bytes);
        EXPECT_EQ(read_lines(dir.path() + "/t.txt"), c.lines) << c.bytes;
    }
}

TEST(TextReader, MissingFile) {
    test::ScratchDir dir;
    TextReader r;
    EXPECT_FALSE(r.open(dir.path() + "/none"));
    EXPECT_EQ(errno, ENOENT);
    std::string line;
    EXPECT_FALSE(r.read_line(line));
}

TEST(TextWriter, WritesCrLfAndAppends) {
    test::ScratchDir dir;
    std::string path = dir.path() + "/out.txt";
    TextWriter w;
    ASSERT_TRUE(w.open(path));
    // A CR is put before each LF even where one stands already, so two\r\n becomes two\r\r\n on
    // disk.
    EXPECT_TRUE(w.write("one\ntwo\r\n\x1a"));
    EXPECT_TRUE(w.close());
    ASSERT_TRUE(w.open(path, true));
    EXPECT_TRUE(w.write("three\n"));
    EXPECT_TRUE(w.close());
    EXPECT_EQ(dir.read("out.txt"),
              "one\r\ntwo\r\r\n\x1a"
              "three\r\n");
}

TEST(TextWriter, InjectedFailureIsReported) {
    test::ScratchDir dir;
    TextWriter w;
    ASSERT_TRUE(w.open(dir.path() + "/out.txt"));
    // The budget counts bytes on disk: ab\n becomes four with its CR and uses it up, so the next
    // byte fails.
    WriteFailureScope full(4);
    EXPECT_TRUE(w.write("ab\n"));  // 4 bytes on disk
    EXPECT_FALSE(w.write("c"));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_FALSE(w.write("d"));  // stays failed
    EXPECT_FALSE(w.close());
    EXPECT_EQ(errno, ENOSPC);
}

TEST(AtomicFileWriter, CommitReplacesTheFileAndKeepsItsMode) {
    test::ScratchDir dir;
    dir.write("files.bbs", "old\r\n");
    // The committed file is a new one put in the old one's place, so its mode has to be carried
    // over from the target.
    fs::permissions(dir.path() + "/files.bbs", fs::perms(0640));
    AtomicFileWriter w;
    ASSERT_TRUE(w.open(dir.path() + "/FILES.BBS",
                       FileMode::text));          // the existing name is the one replaced
    EXPECT_EQ(dir.read("files.bbs"), "old\r\n");  // untouched until commit
    EXPECT_TRUE(w.write("FOO.ZIP      Foo\n"));
    ASSERT_TRUE(w.commit());
    EXPECT_EQ(dir.read("files.bbs"), "FOO.ZIP      Foo\r\n");
    EXPECT_EQ(fs::status(dir.path() + "/files.bbs").permissions(), fs::perms(0640));
    EXPECT_EQ(file_count(dir.path()), 1u);
}

TEST(AtomicFileWriter, FailedWriteKeepsTheOldFileWhole) {
    test::ScratchDir dir;
    const std::string old = std::string(10000, 'o') + "\r\n";
    dir.write("FILES.BBS", old);
    // The loop offers 1000 lines of 21 bytes with CR LF, 21000 in all, so even the largest budget
    // runs out before the end.
    for (long long budget : {0LL, 1LL, 5000LL, 20001LL}) {
        AtomicFileWriter w;
        ASSERT_TRUE(w.open(dir.path() + "/FILES.BBS", FileMode::text));
        {
            WriteFailureScope full(budget);
            for (int i = 0; i < 1000; ++i)
                w.write("0123456789012345678\n");
        }
        // Clearing errno proves that commit itself sets ENOSPC from the remembered write failure,
        // though the budget's scope has ended.
        errno = 0;
        EXPECT_FALSE(w.commit()) << budget;
        EXPECT_EQ(errno, ENOSPC) << budget;
        EXPECT_EQ(dir.read("FILES.BBS"), old) << budget;
        EXPECT_EQ(file_count(dir.path()), 1u) << budget;  // no temporary file left
    }
}

TEST(AtomicFileWriter, AbandonedWriterLeavesNothing) {
    test::ScratchDir dir;
    {
        // The block ends without a commit, so the destructor has to remove the temporary file.
        AtomicFileWriter w;
        ASSERT_TRUE(w.open(dir.path() + "/NEW.BBS", FileMode::text));
        w.write("x\n");
    }
    EXPECT_EQ(file_count(dir.path()), 0u);
    AtomicFileWriter w;
    EXPECT_FALSE(w.open(dir.path() + "/no/such/dir/NEW.BBS", FileMode::text));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(w.commit());
}

// Every byte value, LF and CR LF among them, reaches the file as it is.
std::string binary_bytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    // 256 + 5 + 3 gives 264 bytes; the NULs need a counted string, since a plain literal would end
    // at the first one.
    return bytes + "\n\r\n\r\x1a" + std::string(3, '\0');
}

TEST(AtomicFileWriter, BinaryModeWritesTheBytesExactly) {
    test::ScratchDir dir;
    dir.write("tk.prm", "old\n");
    const std::string bytes = binary_bytes();
    AtomicFileWriter w;
    ASSERT_TRUE(w.open(dir.path() + "/TK.PRM", FileMode::binary));
    EXPECT_TRUE(w.write(std::string_view(bytes).substr(0, 100)));
    EXPECT_TRUE(w.write(std::string_view(bytes).substr(100)));
    EXPECT_EQ(dir.read("tk.prm"), "old\n");  // untouched until commit
    ASSERT_TRUE(w.commit());
    EXPECT_EQ(dir.read("tk.prm"), bytes);
    EXPECT_EQ(file_count(dir.path()), 1u);
}

TEST(AtomicFileWriter, BinaryModeFailureKeepsTheOldFileWhole) {
    test::ScratchDir dir;
    const std::string old = "old cache\n";
    dir.write("TK.PRM", old);
    const std::string bytes = binary_bytes();  // 264 bytes
    for (long long budget : {0LL, 1LL, 100LL, 263LL}) {
        AtomicFileWriter w;
        ASSERT_TRUE(w.open(dir.path() + "/TK.PRM", FileMode::binary));
        {
            WriteFailureScope full(budget);
            EXPECT_FALSE(w.write(bytes)) << budget;
        }
        EXPECT_FALSE(w.write("more")) << budget;  // stays failed
        errno = 0;
        EXPECT_FALSE(w.commit()) << budget;
        EXPECT_EQ(errno, ENOSPC) << budget;
        EXPECT_EQ(dir.read("TK.PRM"), old) << budget;
        EXPECT_EQ(file_count(dir.path()), 1u) << budget;  // no temporary file left
    }
}

TEST(AtomicFileWriter, FailedRenameKeepsTheTargetAndRemovesTheTemporary) {
    test::ScratchDir dir;
    fs::create_directory(dir.path() + "/TK.PRM");  // a file cannot be renamed over it
    dir.write("TK.PRM/keep", "x");
    AtomicFileWriter w;
    ASSERT_TRUE(w.open(dir.path() + "/TK.PRM", FileMode::binary));
    EXPECT_TRUE(w.write(binary_bytes()));
    errno = 0;
    EXPECT_FALSE(w.commit());
    EXPECT_NE(errno, 0);
    EXPECT_TRUE(fs::is_directory(dir.path() + "/TK.PRM"));
    EXPECT_EQ(dir.read("TK.PRM/keep"), "x");
    EXPECT_EQ(file_count(dir.path()), 1u);
}

// Every step of a commit that fails keeps the old file and leaves no temporary file, except the
// sync of the folder after the rename: the new file is in place then and the commit still
// reports the failure.
TEST(AtomicFileWriter, EveryFailedStepOfACommitIsReported) {
    test::ScratchDir dir;
    // Saves once and returns whether the commit succeeded and whether the target was replaced. The
    // open must succeed even when the first counted call is to fail, so the counted calls have to
    // come after it.
    auto save = [&] {
        AtomicFileWriter w;
        EXPECT_TRUE(w.open(dir.path() + "/FILES.BBS", FileMode::text));
        w.write("new\n");
        const bool ok = w.commit();
        return std::pair{ok, w.replaced()};
    };
    dir.write("FILES.BBS", "old\r\n");
    // A run without faults counts the host calls of one save, which gives the loop its upper bound
    // without a fixed number.
    clear_host_call_fault();
    ASSERT_EQ(save(), (std::pair{true, true}));
    const int steps = host_calls_counted();
    ASSERT_GE(steps, 6);  // write, flush, sync, close, rename, folder sync
    for (int n = 1; n <= steps; ++n) {
        // The save before the loop left the new text in place, so the old text has to be put back
        // first.
        dir.write("FILES.BBS", "old\r\n");
        std::pair<bool, bool> result;
        {
            // The fault ends with this block, so the checks after it read the folder undisturbed.
            HostCallFaultScope fault(n, EIO);
            result = save();
        }
        EXPECT_FALSE(result.first) << n;
        EXPECT_EQ(result.second, n == steps) << n;
        EXPECT_EQ(dir.read("FILES.BBS"), n == steps ? "new\r\n" : "old\r\n") << n;
        EXPECT_EQ(file_count(dir.path()), 1u) << n;
    }
}

}  // namespace
}  // namespace tk::host
