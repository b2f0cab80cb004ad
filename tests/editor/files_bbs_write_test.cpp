// Writing the listing back to FILES.BBS: the written format, the backups once per area and
// run, and failed writes that must leave the old file whole and the changes in place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "editor/editor_fixture.h"
#include "editor/listing/files_bbs_io.h"
#include "host/write_fault.h"
#include "test_support/permission_bits.h"

namespace tk::test {
namespace {

using FilesBbsWrite = EditorFixture;

const std::string ORIGINAL = "FOO.ZIP Foo\n*.TXT Texts\n  a comment\n";

TEST_F(FilesBbsWrite, WritesEntriesCommentsAndWildcardsButNoOrphansOrMatches) {
    file("FOO.ZIP");
    file("A.TXT");
    file("B.TXT");
    file("NEW.ZIP");
    files_bbs(ORIGINAL);
    edit("iq");  // insert a comment at the top, then save
    EXPECT_EQ(files_bbs_on_disk(),
              "  \n"
              "FOO.ZIP      Foo\n"
              "*.TXT        Texts\n"
              "  a comment\n");
    EXPECT_EQ(scratch_.read("UPLOADS/FILES.BBS").substr(0, 4), "  \r\n");
}

TEST_F(FilesBbsWrite, AdoptedOrphanIsWrittenWithItsDescription) {
    file("FOO.ZIP");
    file("NEW.ZIP");
    files_bbs("FOO.ZIP Foo\n");
    edit("1aq");  // to the last line (the orphan), adopt, save
    EXPECT_EQ(files_bbs_on_disk(), "FOO.ZIP      Foo\nNEW.ZIP      ** No Description **\n");
}

TEST_F(FilesBbsWrite, UnchangedListingIsNotWritten) {
    files_bbs("foo.zip    odd   spacing  \n");
    const std::string before = scratch_.read("UPLOADS/FILES.BBS");
    edit("q");
    EXPECT_EQ(scratch_.read("UPLOADS/FILES.BBS"), before);
    EXPECT_FALSE(exists("FILES.BAK"));
}

TEST_F(FilesBbsWrite, BackupOncePerAreaAndRunThenNextFreeName) {
    files_bbs(ORIGINAL);
    edit("iq");
    const std::string first_save = scratch_.read("UPLOADS/FILES.BBS");
    EXPECT_NE(scratch_.read("UPLOADS/FILES.BAK").find("FOO.ZIP Foo\r\n"), std::string::npos);
    EXPECT_TRUE(area_->has(AREA_BACKUP_MADE));

    edit("iq");  // the same area again in the same run: no further backup
    EXPECT_FALSE(exists("FILES.BA0"));
    EXPECT_NE(scratch_.read("UPLOADS/FILES.BAK").find("FOO.ZIP Foo\r\n"), std::string::npos);

    area_->flags &= ~AREA_BACKUP_MADE;  // a later run
    edit("iq");
    EXPECT_EQ(scratch_.read("UPLOADS/FILES.BA0").size(),
              first_save.size() + 3);  // the re-read "  " keeps one blank
    area_->flags &= ~AREA_BACKUP_MADE;
    edit("iq");
    EXPECT_TRUE(exists("FILES.BA1"));
}

TEST_F(FilesBbsWrite, NoBackupWhenBackupsAreOff) {
    settings().option_flags &= ~OPT_BACKUP;
    files_bbs(ORIGINAL);
    edit("iq");
    EXPECT_FALSE(exists("FILES.BAK"));
    EXPECT_EQ(files_bbs_on_disk().substr(0, 3), "  \n");
}

TEST_F(FilesBbsWrite, BackupNameReplacesTheExtension) {
    EXPECT_EQ(backup_name("C:\\FILES\\FILES.BBS"), "C:\\FILES\\FILES.BAK");
    EXPECT_EQ(backup_name("C:\\FILES.DIR\\LISTING"), "C:\\FILES.DIR\\LISTING.BAK");
}

TEST_F(FilesBbsWrite, DiskFullLeavesOldFileAndKeepsChanges) {
    files_bbs(ORIGINAL);
    const std::string before = scratch_.read("UPLOADS/FILES.BBS");
    ASSERT_EQ(load(), 1);
    session.listing.mark_changed();
    term_.type("\r");  // the report waits for Enter
    term_.capture_at_key(1);
    {
        host::WriteFailureScope full(10);
        EXPECT_EQ(write_files_bbs(session, *area_), 0);
    }
    EXPECT_EQ(term_.captured_row(23).substr(0, 20), "Write error on file ");
    EXPECT_EQ(term_.grid().bells(), 1);
    EXPECT_EQ(term_.captured_row(24).substr(0, 23), "No space left on device");
    EXPECT_TRUE(session.listing.changed());
    EXPECT_EQ(scratch_.read("UPLOADS/FILES.BBS"), before);
    EXPECT_FALSE(exists("FILES.BAK"));
    EXPECT_FALSE(area_->has(AREA_BACKUP_MADE));
    EXPECT_EQ(write_files_bbs(session, *area_), 1);  // room again: saved now, with its backup
    EXPECT_EQ(scratch_.read("UPLOADS/FILES.BAK"), before);
}

TEST_F(FilesBbsWrite, FailedSaveOnQuitStaysInTheEditor) {
    files_bbs(ORIGINAL);
    const std::string before = scratch_.read("UPLOADS/FILES.BBS");
    host::fail_writes_after(0);
    // Insert, Q fails (Enter after the report), ESC asks about the changes: Q discards.
    edit("iq\r\x1bq");
    host::clear_write_failure();
    EXPECT_EQ(scratch_.read("UPLOADS/FILES.BBS"), before);
    EXPECT_FALSE(exists("FILES.BAK"));
}

// A FILES.BBS without a write permission bit (DOS's read-only attribute) is not replaced,
// root or not: the save says so and the listing stays changed, in the editor.
TEST_F(FilesBbsWrite, AReadOnlyFilesBbsIsNotReplaced) {
    files_bbs(ORIGINAL);
    const std::string before = scratch_.read("UPLOADS/FILES.BBS");
    ::chmod(area_->files_bbs.c_str(), 0444);
    // Insert, Q refused (Enter after the report), ESC asks about the changes: Q discards.
    term_.capture_at_key(3);
    edit("iq\r\x1bq");
    ::chmod(area_->files_bbs.c_str(), 0644);
    EXPECT_NE(term_.captured_rows(0, 24).find("FILES.BBS is read-only"), std::string::npos)
        << term_.captured_rows(0, 24);
    EXPECT_EQ(scratch_.read("UPLOADS/FILES.BBS"), before);
    EXPECT_FALSE(exists("FILES.BAK"));
}

TEST_F(FilesBbsWrite, UnwritableDirectoryIsReported) {
    files_bbs(ORIGINAL);
    const std::string before = scratch_.read("UPLOADS/FILES.BBS");
    ASSERT_EQ(load(), 1);
    session.listing.mark_changed();
    ::chmod(dir_.c_str(), 0555);
    term_.type("\r");  // the report waits for Enter
    term_.capture_at_key(1);
    {
        PermissionBitsHold bits;  // root as well
        ASSERT_TRUE(bits.holds());
        EXPECT_EQ(write_files_bbs(session, *area_), 0);
    }
    ::chmod(dir_.c_str(), 0755);
    // The error line names the folder; a long path runs over more rows and scrolls the
    // screen, so the row it starts on is looked for.
    bool shown = false;
    for (int r = 0; r < 25; ++r)
        shown = shown || term_.captured_row(r).rfind(" Can't Open FILES.BBS ", 0) == 0;
    EXPECT_TRUE(shown) << term_.captured_row(23);
    // With the system's reason.
    EXPECT_NE(term_.captured_rows(0, 24).find("FILES.BBS (Permission denied) "), std::string::npos)
        << term_.captured_rows(0, 24);
    EXPECT_EQ(term_.grid().bells(), 1);
    EXPECT_TRUE(session.listing.changed());
    EXPECT_EQ(scratch_.read("UPLOADS/FILES.BBS"), before);
}

}  // namespace
}  // namespace tk::test
