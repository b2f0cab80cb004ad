/*
 * Runs files opened by integer handle through create, write, seek, read and close in a scratch
 * folder. raw_read and raw_write move the file position, while raw_pread and raw_pwrite take an
 * offset and leave it alone. WriteFailureScope lets a given number of bytes through while it
 * lives, after which writes fail with ENOSPC as on a full disk.
 */
#include "host/files/raw_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "host/write_fault.h"
#include "test_support/scratch_dir.h"

namespace tk::host {
namespace {

TEST(RawFile, WriteSeekReadRoundTrip) {
    test::ScratchDir dir;
    std::string path = dir.path() + "/data.bin";
    int h = raw_create(path.c_str());
    ASSERT_GE(h, 0);
    EXPECT_EQ(raw_write(h, "abcdef", 6), 6);
    EXPECT_EQ(raw_seek(h, 2, RAW_SET), 2);
    char buf[4] = {};
    EXPECT_EQ(raw_read(h, buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "cde");
    EXPECT_EQ(raw_tell(h), 5);
    EXPECT_EQ(raw_length(h), 6);
    EXPECT_TRUE(raw_close(h));
}

TEST(RawFile, PositionalTransfersLeaveThePositionAlone) {
    test::ScratchDir dir;
    int h = raw_create((dir.path() + "/data.bin").c_str());
    ASSERT_GE(h, 0);
    EXPECT_EQ(raw_write(h, "abcdef", 6), 6);
    EXPECT_EQ(raw_seek(h, 1, RAW_SET), 1);
    EXPECT_EQ(raw_pwrite(h, "XY", 2, 4), 2);
    char buf[8] = {};
    EXPECT_EQ(raw_pread(h, buf, 3, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "dXY");
    EXPECT_EQ(raw_pread(h, buf, 8, 4), 2) << "stops at the end of the file";
    EXPECT_EQ(raw_tell(h), 1);
    EXPECT_EQ(raw_pread(h, buf, 1, -1), -1);
    // The file holds 6 bytes, so writing at offset 8 leaves a gap of two zero bytes and makes the
    // length 9.
    EXPECT_EQ(raw_pwrite(h, "Z", 1, 8), 1) << "writing past the end extends the file";
    EXPECT_EQ(raw_length(h), 9);
    {
        // One byte is allowed: the first call reports a short write of 1 and the next fails with
        // -1, so a caller must compare the count with what it asked for.
        WriteFailureScope full(1);
        EXPECT_EQ(raw_pwrite(h, "bc", 2, 0), 1);
        EXPECT_EQ(raw_pwrite(h, "c", 1, 0), -1);
        EXPECT_EQ(errno, ENOSPC);
    }
    EXPECT_TRUE(raw_close(h));
    // The b from the cut write replaced a; the explicit length 9 keeps the zero bytes, which would
    // otherwise end the string.
    EXPECT_EQ(dir.read("data.bin"), std::string("bbcdXY\0\0Z", 9));
}

TEST(RawFile, MissingFileFailsWithErrno) {
    test::ScratchDir dir;
    errno = 0;
    EXPECT_EQ(raw_open((dir.path() + "/none").c_str(), RAW_READ), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(RawFile, InjectedFailureCutsTheWrite) {
    test::ScratchDir dir;
    int h = raw_create((dir.path() + "/data.bin").c_str());
    ASSERT_GE(h, 0);
    {
        WriteFailureScope full(4);
        EXPECT_EQ(raw_write(h, "abcdef", 6), 4);
        EXPECT_EQ(raw_write(h, "gh", 2), -1);
        EXPECT_EQ(errno, ENOSPC);
    }
    // With the scope gone writes work again and continue at offset 4, where the cut write stopped.
    EXPECT_EQ(raw_write(h, "gh", 2), 2);
    EXPECT_TRUE(raw_close(h));
    EXPECT_EQ(dir.read("data.bin"), "abcdgh");
}

}  // namespace
}  // namespace tk::host
