/*
 * Reads areas from sample sysfile.dat files written into a scratch directory that stands in for
 * drive C:. Each test builds records, damages a length field or cuts the file, passes an open
 * handle to read_areas_sysfile, then looks at the areas through find_area and at the captured
 * display text. The settings and run state are set before the read, since the reader gets only two
 * numbers and the handle.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "areas/area_readers.h"
#include "config/settings.h"
#include "host/files/raw_file.h"
#include "host/little_endian.h"
#include "runtime/run_state.h"
#include "sample-bbs/sample_records.h"
#include "test_support/config_state.h"
#include "test_support/host_env.h"
#include "test_support/scratch_dir.h"

namespace tk {
namespace {

TEST(SysfileAreas, RecordsAreReadUntilOneRunsPastTheFile) {
    test::ScratchDir dir;
    test::ScopedEnv drives{"TARN_KEL_DRIVES", "C=" + dir.path()};
    test::CapturedDisplay display;
    run_state().list_mode = true;
    settings().bbs_kind = BBS_KIND_170;
    dir.write("FILES/ONE/README", "");  // no FILES.BBS: the files database holds the entries
    std::string past = sample::sysfile_record(9, 0x50, 0, "Cut", "", "C:\\FILES\\ONE");
    // Offset 36 holds the 16-bit record length. 2000 less the 126 fixed bytes claims a tail of
    // 1874, while the file has only 15: "Cut" (3), an empty text and the directory (12).
    host::put_u16(past, 36, 2000);
    std::string no_tail = sample::sysfile_record(4, 0x60, 0, "", "", "");
    host::put_u16(no_tail, 36, 3);  // shorter than the fixed part: taken as having no tail
    dir.write("sysfile.dat",
              sample::sysfile_record(2, 0x50, 5, "One", "xx", "c:\\files\\one\\") + no_tail + past);
    std::string path = dir.path() + "/sysfile.dat";
    int handle = host::raw_open(path.c_str(), host::RAW_READ);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(read_areas_sysfile(1, 0, handle), 1);
    EXPECT_TRUE(host::raw_close(handle));

    const Area* one = find_area(2);
    ASSERT_NE(one, nullptr);
    // The record spells the directory in lower case with a closing backslash; the area holds it in
    // upper case without one.
    EXPECT_EQ(one->directory, "C:\\FILES\\ONE");
    EXPECT_EQ(one->description, "One");
    EXPECT_EQ(one->locks, 5u);
    EXPECT_TRUE(one->has(AREA_DIR_EXISTS));
    EXPECT_TRUE(one->has(AREA_FILES_BBS));  // not looked for, and listed
    EXPECT_THAT(display.text(), testing::Not(testing::ContainsRegex("area +[0-9]+ C:")));
    ASSERT_NE(find_area(4), nullptr);
    EXPECT_EQ(find_area(4)->privilege, 0x60);
    ASSERT_NE(find_area(9), nullptr);
    EXPECT_TRUE(find_area(9)->directory.empty());  // its tail was never read
    // Area 9 counts although its tail is cut, because its number stands in the fixed part, which
    // is whole.
    EXPECT_EQ(settings().highest_area, 9);
    EXPECT_THAT(display.text(),
                testing::HasSubstr("sysfile.dat cut short: record 3 (area 9) has 15 of its 1874 "
                                   "tail bytes, the end of the tail is missing\n"));
}

// sysfile.dat cut anywhere: the areas before the cut are read, and the cut is reported with
// the record and what it lacks.
TEST(SysfileAreas, CutFileIsReportedWithWhatIsMissing) {
    test::ScratchDir dir;
    test::ScopedEnv drives{"TARN_KEL_DRIVES", "C=" + dir.path()};
    run_state().list_mode = true;
    run_state().bbs_root = "C:\\";
    settings().bbs_kind = BBS_KIND_170;
    dir.write("FILES/ONE/README", "");
    const std::string whole = sample::sysfile_record(1, 0x50, 0, "One", "", "C:\\FILES\\ONE") +
                              sample::sysfile_record(2, 0x50, 0, "Two", "", "C:\\FILES\\ONE") +
                              sample::sysfile_record(3, 0x50, 0, "Three", "", "C:\\FILES\\ONE");
    // A record is 126 fixed bytes plus its texts, here a name of 3 and a directory of 12, so the
    // first record ends at 141 and the second at 282.
    const std::size_t first = 126 + 3 + 12, second = first + 126 + 3 + 12;
    struct Case {
        std::size_t length;
        int areas_read;  // with their directory
        const char* message;
    };
    // The cuts fall before any byte, inside a fixed part, inside a tail and nowhere. Length 412,
    // for example, leaves record 3 its fixed part and 4 tail bytes of 17 ("Three" is 5, the
    // directory 12), so even the description is incomplete.
    const Case cases[] = {
        {0, 0, "C:\\sysfile.dat holds no area record\n"},
        {28, 0,
         "C:\\sysfile.dat cut short: record 1 has 28 of its 126 fixed bytes, the area "
         "number is missing\n"},
        {first + 38, 1, "record 2 has 38 of its 126 fixed bytes, the privilege is missing\n"},
        {second + 126 + 4, 2,
         "record 3 (area 3) has 4 of its 17 tail bytes, the description "
         "is missing\n"},
        {whole.size(), 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // A fresh capture for each length keeps earlier complaints out of the last case, which
        // expects no mention of the file.
        test::CapturedDisplay display;
        dir.write("sysfile.dat", whole.substr(0, c.length));
        int handle = host::raw_open((dir.path() + "/sysfile.dat").c_str(), host::RAW_READ);
        ASSERT_GE(handle, 0);
        // A cut, even to an empty file, is reported on the display but still yields a value.
        EXPECT_TRUE(read_areas_sysfile(1, 0, handle).has_value());
        EXPECT_TRUE(host::raw_close(handle));
        int read = 0;
        // Being found is not enough: a record cut in its tail can leave an area without a
        // directory, as area 9 shows in the test above.
        for (std::uint16_t n = 1; n <= 3; ++n)
            read += find_area(n) != nullptr && !find_area(n)->directory.empty();
        EXPECT_EQ(read, c.areas_read);
        if (c.message)
            EXPECT_THAT(display.text(), testing::HasSubstr(c.message));
        else
            EXPECT_EQ(display.text().find("sysfile.dat"), std::string::npos) << display.text();
    }
}

}  // namespace
}  // namespace tk
