// The editor's seam to the files database: an area loaded into the listing (with its
// orphans), saved back as a HOLD file, and a line added to another area as a copy or move.
#include "editor/listing/database_listing.h"

#include <gtest/gtest.h>

#include "database/database_fixture.h"
#include "editor/command_loop.h"
#include "editor/editor_run.h"
#include "editor/listing/listing.h"

namespace tk::test {
namespace {

using Seam = DatabaseFixture;

TEST_F(Seam, LoadSaveAndAddLineGoThroughTheDatabase) {
    start();
    ASSERT_TRUE(load_area(session, 1));
    Listing& lines = session.listing;
    ASSERT_GT(lines.count(), 0);
    EXPECT_EQ(lines.line_at(lines.count() - 1).name, "ORPHAN.ARC");  // the orphan scan ran
    EXPECT_TRUE(lines.line_at(lines.count() - 1).has(LINE_ORPHAN));
    EXPECT_FALSE(lines.changed());

    // Unchanged: nothing to write, the area stays as it is.
    EXPECT_TRUE(save_area(session));
    EXPECT_FALSE(db::is_held(1));
    lines.line_at(6).description = "Edited";
    lines.mark_changed();
    EXPECT_TRUE(save_area(session));
    EXPECT_TRUE(db::is_held(1));
    EXPECT_FALSE(lines.changed());

    ListingLine copied = lines.line_at(6);
    copied.alternate_path = "C:\\FILES\\UPLOADS";
    copied.flags |= LINE_TAGGED;
    ASSERT_TRUE(session.database.add_line(area(3), copied));
    const std::vector<db::FileRecord> three = records(3, false);
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[1].name, "TARNKEL.ZIP");
    EXPECT_EQ(three[1].description, "Edited");
    EXPECT_EQ(three[1].area, 3);
    EXPECT_EQ(three[1].alternate_path, "");
    EXPECT_EQ(three[1].uploader, "Sysop");
    EXPECT_EQ(three[1].flags, db::REC_FILE);
}

TEST(LineRecord, TheSharedFieldsGoBothWays) {
    ListingLine line;
    line.area = 7;
    line.name = "SOME.ZIP";
    line.privilege = 0x60;
    line.size = 12345;
    line.file_date = 0x1234;
    line.file_time = 0x5678;
    line.flags = LINE_FILE | LINE_MISSING;
    line.locks = 0x80000001u;
    line.upload_date = 0x2345;
    line.upload_time = 0x6789;
    line.downloads = 42;
    line.description = "text";
    line.uploader = "Someone";
    line.alternate_path = "D:\\ELSEWHERE";
    const ListingLine back = line_from_record(record_from_line(line));
    EXPECT_EQ(encode_line_head(back), encode_line_head(line));
    EXPECT_EQ(back.description, line.description);
    EXPECT_EQ(back.uploader, line.uploader);
    EXPECT_EQ(back.alternate_path, line.alternate_path);
}

}  // namespace
}  // namespace tk::test
