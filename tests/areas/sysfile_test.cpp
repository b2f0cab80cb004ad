/*
 * Checks the decoding of a record's fixed part and the counting of records, using sample records
 * whose length field is overwritten to send the walk past the end or backwards.
 */
#include "areas/sysfile.h"

#include <gtest/gtest.h>

#include "host/files/raw_file.h"
#include "host/little_endian.h"
#include "sample-bbs/sample_records.h"
#include "test_support/scratch_dir.h"

namespace tk {
namespace {

// Uses EXPECT throughout because ASSERT cannot be used in a function that returns a value; a
// missing count becomes -1, which no caller expects.
int count_in(const test::ScratchDir& dir, const std::string& bytes) {
    dir.write("sysfile.dat", bytes);
    std::string path = dir.path() + "/sysfile.dat";
    int handle = host::raw_open(path.c_str(), host::RAW_READ);
    EXPECT_GE(handle, 0);
    const std::optional<int> n = count_sysfile_areas(handle);
    EXPECT_TRUE(host::raw_close(handle));
    EXPECT_TRUE(n.has_value());
    return n.value_or(-1);
}

TEST(Sysfile, FixedPartDecodes) {
    std::string r = sample::sysfile_record(12, 0x90, 0x04000003, "Desc", "xy", "C:\\DL");
    SysfileFixed f = decode_sysfile_fixed(r);
    EXPECT_EQ(f.number, 12);
    // The tail's 11 bytes are the three texts: 4 + 2 + 5.
    EXPECT_EQ(f.record_length, 126 + 11);
    EXPECT_EQ(f.privilege, 0x90);
    EXPECT_EQ(f.locks, 0x04000003u);
    EXPECT_EQ(f.description_length, 4);
    EXPECT_EQ(f.second_length, 2);
    EXPECT_EQ(f.directory_length, 5);
}

TEST(Sysfile, CountsRecordsAndSurvivesBadLengths) {
    test::ScratchDir dir;
    std::string two = sample::sysfile_record(1, 0x50, 0, "One", "", "C:\\ONE") +
                      sample::sysfile_record(2, 0x50, 0, "", "", "");
    EXPECT_EQ(count_in(dir, two), 2);
    EXPECT_EQ(count_in(dir, ""), 0);
    // 100 bytes cannot fill the 126 of a fixed part.
    EXPECT_EQ(count_in(dir, two + std::string(100, 'x')), 2);  // a cut record is not counted
    std::string past = sample::sysfile_record(3, 0x50, 0, "D", "", "C:\\X");
    host::put_u16(past, 36, 60000);  // the tail runs past the end of the file
    // The third record counts because its fixed part is whole, whatever its tail claims.
    EXPECT_EQ(count_in(dir, two + past), 3);
    std::string backwards = sample::sysfile_record(4, 0x50, 0, "", "", "");
    host::put_u16(backwards, 36, 0);  // shorter than the fixed part: no tail, no seek back
    EXPECT_EQ(count_in(dir, backwards + backwards), 2);
}

}  // namespace
}  // namespace tk
