/*
 * Checks putting a finished file in place of another, and giving a file a second name by hard link
 * or, across filesystems, by copy. Failures come from a write limit that acts as a full disk and
 * from a fault that fails the nth counted host call. The sweeps first run without a fault to count
 * the calls, then fail each in turn, so a counted step added later is covered as well.
 */
#include "host/files/file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/call_fault.h"
#include "host/write_fault.h"
#include "test_support/host_env.h"
#include "test_support/scratch_dir.h"

namespace tk::host {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    // A file that cannot be opened gives an empty string, so a comparison with expected text fails
    // rather than throws.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class FileReplaceTest : public ::testing::Test {
  protected:
    test::ScratchDir dir;
    test::ScopedEnv drives{"TARN_KEL_DRIVES", "C=" + dir.path()};
};

TEST_F(FileReplaceTest, ReplaceOverwritesUnderTheNameOnDisk) {
    dir.write("area/files.bbs", "old\r\n");
    dir.write("area/new.tmp", "new\r\n");
    // The target must resolve to the "files.bbs" already there; a rename to the literal name would
    // leave two files that differ only by case.
    ASSERT_TRUE(dos_replace("C:\\AREA\\NEW.TMP", "C:\\AREA\\FILES.BBS"));
    EXPECT_EQ(slurp(dir.path() + "/area/files.bbs"), "new\r\n");
    EXPECT_FALSE(fs::exists(dir.path() + "/area/FILES.BBS"));
    EXPECT_FALSE(fs::exists(dir.path() + "/area/new.tmp"));
    // Cleared so that an error left by an earlier call cannot pass for this one's.
    errno = 0;
    EXPECT_FALSE(dos_replace("C:\\AREA\\GONE.TMP", "C:\\AREA\\FILES.BBS"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(dos_replace("Q:\\X", "C:\\AREA\\FILES.BBS"));
}

TEST_F(FileReplaceTest, LinkLeavesTheOriginalAndRefusesAnExistingName) {
    dir.write("a/files.bbs", "listing");
    dir.write("a/files.bak", "older");
    errno = 0;
    EXPECT_FALSE(dos_link_or_copy("C:\\A\\FILES.BBS", "C:\\A\\FILES.BAK"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(slurp(dir.path() + "/a/files.bak"), "older");
    // No file matches this name, so it is created in upper case as given.
    ASSERT_TRUE(dos_link_or_copy("C:\\A\\FILES.BBS", "C:\\A\\FILES.BA0"));
    EXPECT_EQ(slurp(dir.path() + "/a/FILES.BA0"), "listing");
    EXPECT_EQ(slurp(dir.path() + "/a/files.bbs"), "listing");
}

// /dev/shm is another filesystem where the scratch folder is not on tmpfs: the link is refused
// with EXDEV and the copy path runs.
TEST_F(FileReplaceTest, CopyAcrossFilesystemsKeepsTimeAndLeavesNothingOnFailure) {
    test::ScratchDir other;
    // More than the 30000 bytes allowed below, so that the write fails with part of the file
    // already copied.
    dir.write("src/big.dat", std::string(70000, 'x'));
    const std::string source = dir.path() + "/src/big.dat";
    struct stat st;
    ASSERT_EQ(::stat(source.c_str(), &st), 0);
    ASSERT_EQ(::stat(other.path().c_str(), &st), 0);
    const dev_t other_dev = st.st_dev;
    // The source is looked up again because the call for the other folder overwrote st, and the
    // comparisons below need the source's device.
    ASSERT_EQ(::stat(source.c_str(), &st), 0);
    if (st.st_dev == other_dev) {
        fs::path shm = "/dev/shm";
        struct stat shm_st;
        if (::stat(shm.c_str(), &shm_st) != 0 || shm_st.st_dev == st.st_dev)
            GTEST_SKIP() << "only one filesystem here: the copy path is not reached";
    }
    // The second scratch folder serves if it is on another device; otherwise a folder in shared
    // memory does, with the process id in its name to keep parallel runs apart.
    fs::path target_dir = st.st_dev == other_dev
                              ? fs::path("/dev/shm") / ("tkcopy" + std::to_string(::getpid()))
                              : fs::path(other.path());
    fs::create_directories(target_dir);
    // Two days back, so a copy that merely got the current time would be noticed.
    fs::last_write_time(source, fs::file_time_type::clock::now() - std::chrono::hours(48));
    test::ScopedEnv map("TARN_KEL_DRIVES", "C=" + dir.path() + ";D=" + target_dir.string());
    {
        WriteFailureScope fail(30000);
        EXPECT_FALSE(dos_link_or_copy("C:\\SRC\\BIG.DAT", "D:\\BIG.DAT"));
        EXPECT_EQ(errno, ENOSPC);
    }
    for (const auto& e : fs::directory_iterator(target_dir))
        ADD_FAILURE() << "left " << e.path();
    // Every step of the copy that fails leaves nothing either.
    clear_host_call_fault();
    ASSERT_TRUE(dos_link_or_copy("C:\\SRC\\BIG.DAT", "D:\\BIG.DAT"));
    const int steps = host_calls_counted();
    ASSERT_GE(steps, 7);  // link, write, sync, time, close, rename, folder sync
    for (int n = 1; n <= steps; ++n) {
        // An existing target is refused, which would make the call fail for a reason other than
        // the fault.
        fs::remove(target_dir / "BIG.DAT");
        {
            HostCallFaultScope fault(n, EIO);
            EXPECT_FALSE(dos_link_or_copy("C:\\SRC\\BIG.DAT", "D:\\BIG.DAT")) << n;
        }
        for (const auto& e : fs::directory_iterator(target_dir))
            ADD_FAILURE() << "step " << n << " left " << e.path();
    }
    ASSERT_TRUE(dos_link_or_copy("C:\\SRC\\BIG.DAT", "D:\\BIG.DAT"));
    EXPECT_EQ(slurp(target_dir / "BIG.DAT"), std::string(70000, 'x'));
    EXPECT_EQ(fs::last_write_time(target_dir / "BIG.DAT"), fs::last_write_time(source));
    // This folder was made by the test itself, not by a ScratchDir, so it is removed here.
    if (target_dir.string().rfind("/dev/shm", 0) == 0) fs::remove_all(target_dir);
}

// Each step of a link or copy that fails leaves no second name; a failed sync of the folder
// counts as a failure, as the name may not be on disk.
TEST_F(FileReplaceTest, FailedStepOfALinkLeavesNoSecondName) {
    dir.write("a/FILES.BBS", "listing");
    const std::string from = dir.path() + "/a/FILES.BBS", to = dir.path() + "/a/FILES.BAK";
    clear_host_call_fault();
    ASSERT_TRUE(host_link_or_copy(from, to));
    const int steps = host_calls_counted();
    ASSERT_GE(steps, 2);  // the link and the folder sync
    for (int n = 1; n <= steps; ++n) {
        fs::remove(to);
        {
            HostCallFaultScope fault(n, EIO);
            errno = 0;
            EXPECT_FALSE(host_link_or_copy(from, to)) << n;
            // The caller must see the error of the failed step, not one set while the second name
            // was being taken away.
            EXPECT_EQ(errno, EIO) << n;
        }
        // When the folder sync fails, the link has already been made and has to be removed again.
        EXPECT_FALSE(fs::exists(to)) << n;
        EXPECT_EQ(slurp(from), "listing") << n;
    }
}

}  // namespace
}  // namespace tk::host
