// Where a line's file is: a record's alternate path without a drive letter stays on the
// area's drive, or below the folder of an area outside the drive map.
#include "editor/listing/file_paths.h"

#include <gtest/gtest.h>

#include "areas/area.h"
#include "editor/listing/listing_line.h"

namespace tk {
namespace {

TEST(LineDirectory, ARecordsPathWithoutADriveStaysOnTheAreasDrive) {
    struct Case {
        const char* area;
        const char* alternate;
        const char* directory;
        const char* file;
    } cases[] = {
        {"C:\\FILES\\UPLOADS", "", "C:\\FILES\\UPLOADS", "C:\\FILES\\UPLOADS\\A.ZIP"},
        {"C:\\FILES\\UPLOADS", "D:\\CD", "D:\\CD", "D:\\CD\\A.ZIP"},
        {"C:\\FILES\\UPLOADS", "/tmp/x/outside", "C:/tmp/x/outside", "C:/tmp/x/outside\\A.ZIP"},
        {"/srv/area", "/tmp/x", "/srv/area\\tmp/x", "/srv/area\\tmp/x\\A.ZIP"},
        {"/srv/area", "..\\..\\etc", "", ""},
    };
    for (const Case& c : cases) {
        Area area;
        area.directory = c.area;
        ListingLine line;
        line.flags = LINE_FILE;
        line.name = "A.ZIP";
        line.alternate_path = c.alternate;
        EXPECT_EQ(line_directory(line, area), c.directory) << c.alternate;
        EXPECT_EQ(line_file_path(line, area), c.file) << c.alternate;
    }
}

}  // namespace
}  // namespace tk
