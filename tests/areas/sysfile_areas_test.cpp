#include <gtest/gtest.h>

#include "areas/area_readers.h"
#include "config/settings.h"
#include "host/little_endian.h"
#include "host/raw_file.h"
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
    host::put_u16(past, 36, 2000);
    std::string no_tail = sample::sysfile_record(4, 0x60, 0, "", "", "");
    host::put_u16(no_tail, 36, 3);  // shorter than the fixed part: taken as having no tail
    dir.write("sysfile.dat",
              sample::sysfile_record(2, 0x50, 5, "One", "xx", "c:\\files\\one\\") + no_tail + past);
    std::string path = dir.path() + "/sysfile.dat";
    int handle = host::raw_open(path.c_str(), host::RAW_READ);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(read_areas_sysfile(1, 0, handle), 1);
    host::raw_close(handle);

    const Area* one = find_area(2);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->directory, "C:\\FILES\\ONE");
    EXPECT_EQ(one->description, "One");
    EXPECT_EQ(one->locks, 5u);
    EXPECT_TRUE(one->has(AREA_DIR_EXISTS));
    EXPECT_TRUE(one->has(AREA_FILES_BBS));  // not looked for, and listed
    EXPECT_EQ(display.text().find("area"), std::string::npos);
    ASSERT_NE(find_area(4), nullptr);
    EXPECT_EQ(find_area(4)->privilege, 0x60);
    ASSERT_NE(find_area(9), nullptr);
    EXPECT_TRUE(find_area(9)->directory.empty());  // its tail was never read
    EXPECT_EQ(settings().highest_area, 9);
}

}  // namespace
}  // namespace tk
