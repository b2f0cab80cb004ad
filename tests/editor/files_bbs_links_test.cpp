// A FILES.BBS that is a symbolic link: saves and appends go to the link's target when that
// is on the drive map, with the backup beside the link; a link off the map is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor/editor_fixture.h"
#include "editor/listing/files_bbs_io.h"
#include "host/files/file_append.h"
#include "test_support/host_env.h"

namespace tk::test {
namespace {

namespace fs = std::filesystem;

class FilesBbsLinks : public EditorFixture {
  protected:
    ScopedEnv drives{"TARN_KEL_DRIVES", "C=" + scratch_.path()};
    ScratchDir outside;
};

TEST_F(FilesBbsLinks, ALinkOnTheDriveMapIsWrittenAtItsTargetWithTheBackupBesideTheLink) {
    scratch_.write("LISTS/UPLOADS.BBS", "FOO.ZIP Foo\r\n");
    fs::create_symlink(scratch_.path() + "/LISTS/UPLOADS.BBS", path("FILES.BBS"));
    edit("iq");
    EXPECT_TRUE(fs::is_symlink(path("FILES.BBS")));
    EXPECT_EQ(scratch_.read("LISTS/UPLOADS.BBS").substr(0, 4), "  \r\n");
    EXPECT_FALSE(fs::is_symlink(path("FILES.BAK")));
    EXPECT_EQ(scratch_.read("UPLOADS/FILES.BAK"), "FOO.ZIP Foo\r\n");
    EXPECT_FALSE(fs::exists(scratch_.path() + "/LISTS/UPLOADS.BAK"));

    host::AppendFile append;
    ASSERT_TRUE(append.open(path("FILES.BBS")));
    ASSERT_TRUE(append.append("BAR.ZIP Bar\r\n"));
    ASSERT_TRUE(append.close());
    EXPECT_NE(scratch_.read("LISTS/UPLOADS.BBS").find("BAR.ZIP Bar"), std::string::npos);
}

TEST_F(FilesBbsLinks, ALinkOffTheDriveMapIsNeitherSavedNorAppendedTo) {
    outside.write("list.bbs", "FOO.ZIP Foo\r\n");
    fs::create_symlink(outside.path() + "/list.bbs", path("FILES.BBS"));
    term_.capture_at_key(3);  // the Enter after the message
    edit("iq\r\x1Bq");        // ESC asks about the changes: Q discards
    EXPECT_TRUE(term_.captured_shows("FILES.BBS links off the drive map"))
        << term_.captured_rows(0, 24);
    EXPECT_EQ(outside.read("list.bbs"), "FOO.ZIP Foo\r\n");
    EXPECT_TRUE(fs::is_symlink(path("FILES.BBS")));
    EXPECT_FALSE(exists("FILES.BAK"));

    host::AppendFile append;
    EXPECT_FALSE(append.open(path("FILES.BBS")));
    EXPECT_EQ(outside.read("list.bbs"), "FOO.ZIP Foo\r\n");
}

}  // namespace
}  // namespace tk::test
