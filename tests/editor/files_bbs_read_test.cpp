// Reading FILES.BBS from disk into the listing: sizes, dates, missing files, wildcard
// expansion, orphans, the create question and names that must not reach the disk.
#include <gtest/gtest.h>

#include "editor/editor_fixture.h"
#include "editor/editor_state.h"
#include "editor/listing/files_bbs_io.h"

namespace tk::test {
namespace {

using FilesBbsRead = EditorFixture;

TEST_F(FilesBbsRead, ClassifiesLinesAndLooksFilesUp) {
    file("README.TXT", "0123456789");
    files_bbs("readme.txt   Read me first\n   indented comment\n-----\n\r\nGONE.ZIP Lost\n");
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(lines(),
              "README.TXT|Read me first|1\n"
              "|   indented comment|2\n"
              "|-----|2\n"
              "| |2\n"
              "GONE.ZIP|Lost|11\n");
    EXPECT_EQ(session.listing.line_at(0).size, 10);
    EXPECT_EQ(session.listing.line_at(0).file_date, MAY_12_1991);
    EXPECT_EQ(session.listing.line_at(0).file_time, 0);
    EXPECT_EQ(session.listing.line_at(0).area, 1);
    EXPECT_EQ(session.listing.line_at(0).privilege, 0x50);
    EXPECT_FALSE(session.listing.changed());
}

TEST_F(FilesBbsRead, WildcardEntriesBringTheirMatches) {
    file("A.ZIP");
    file("B.ZIP", "bb");
    file("C.TXT");
    files_bbs("*.ZIP Zipped things\n*.ARJ Nothing here\nC.TXT See\n");
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(lines(),
              "*.ZIP|Zipped things|31\n"
              "A.ZIP|Zipped things|41\n"
              "B.ZIP|Zipped things|41\n"
              "*.ARJ|Nothing here|11\n"
              "C.TXT|See|1\n");
    EXPECT_EQ(session.listing.line_at(0).size, 0);
    EXPECT_EQ(session.listing.line_at(2).size, 2);
}

TEST_F(FilesBbsRead, OrphansAreAddedButNeverReservedNames) {
    file("LISTED.ZIP");
    file("NEW.ZIP", "12345");
    for (const char* reserved : {"FILES.BAK", "LFILE.DAT", "DIR.BAK", "DIR.BBS"})
        file(reserved);
    files_bbs("LISTED.ZIP Here\n");
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(lines(), "LISTED.ZIP|Here|1\nNEW.ZIP|ORPHAN|9\n");
    EXPECT_EQ(session.listing.line_at(1).size, 5);
}

TEST_F(FilesBbsRead, LongAndUnsafeNamesAreKeptButNeverLookedUp) {
    scratch_.write("SECRET.TXT", "outside");
    file("VERYLONG.ZIP");
    files_bbs("VERYLONG.ZIPX Too long\n..\\SECRET.TXT Outside\nC:X.ZIP Drive\n../SECRET.TXT Up\n");
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(lines(),
              "VERYLONG.ZIPX|Too long|11\n"
              "..\\SECRET.TXT|Outside|11\n"
              "C:X.ZIP|Drive|11\n"
              "../SECRET.TXT|Up|11\n"
              "VERYLONG.ZIP|ORPHAN|9\n");
    EXPECT_EQ(term_.row(2).substr(0, 14), " VERYLONG.ZIP ");
}

TEST_F(FilesBbsRead, LongLinesSplitAndTrimCutsDescriptions) {
    settings().option_flags |= OPT_TRIM;
    files_bbs(std::string(600, 'x') + "\nA.ZIP " + std::string(70, 'd') + "\n");
    ASSERT_EQ(load(), 1);
    ASSERT_EQ(session.listing.count(), 3);
    EXPECT_EQ(session.listing.line_at(0).name.size(), 511u);
    EXPECT_EQ(session.listing.line_at(1).name.size(), 89u);
    EXPECT_EQ(session.listing.line_at(2).description.size(), 48u);
}

TEST_F(FilesBbsRead, EmptyFileGivesEmptyListing) {
    files_bbs("");
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(session.listing.count(), 0);
    EXPECT_EQ(&session.listing.line_at(0), &session.listing.line_at(-1));
}

TEST_F(FilesBbsRead, MissingFileIsCreatedOnRequest) {
    area_->flags &= ~AREA_FILES_BBS;
    term_.type("Y");
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(scratch_.read("UPLOADS/FILES.BBS"), "\r\n");
    EXPECT_TRUE(area_->has(AREA_FILES_BBS));
    EXPECT_EQ(lines(), "");
}

TEST_F(FilesBbsRead, DecliningTheCreateQuestionLeavesTheAreaUnedited) {
    file("A.ZIP");
    term_.type("n");
    EXPECT_EQ(load(), 0);
    EXPECT_FALSE(exists("FILES.BBS"));
}

TEST_F(FilesBbsRead, ReadErrorIsReportedAndTheAreaIsNotEdited) {
    file("A.ZIP");
    std::filesystem::create_directory(path("FILES.BBS"));  // opens, but every read fails
    term_.capture_at_key(1);
    term_.type("\r");  // the error line waits for a key
    EXPECT_EQ(load(), 0);
    // The path fills a field of 65 characters (a longer one shows as asterisks), and the
    // row ends at column 80.
    const std::string& name = area_->files_bbs;
    const std::string text =
        "Read error on file " + (name.size() <= 65 ? name : std::string(65, '*'));
    EXPECT_NE(term_.captured_row(23).find(text.substr(0, 79)), std::string::npos)
        << term_.captured_row(23);
    EXPECT_EQ(lines(), "");
}

TEST_F(FilesBbsRead, CreateFailureIsReported) {
    area_->files_bbs = dir_ + "/NO/SUCH/FILES.BBS";
    term_.type("\r").type("\r");  // create: yes; the error line waits for a key
    EXPECT_EQ(load(), 0);
}

TEST_F(FilesBbsRead, FilesBbsThatIsThereButCannotBeOpenedIsNeverReplaced) {
    std::filesystem::create_symlink("FILES.BBS", path("FILES.BBS"));  // opening it loops
    term_.capture_at_key(2);
    term_.type("Y").type("\r");  // create: yes; the error line waits for a key
    EXPECT_EQ(load(), 0);
    // The error line names the file; a long path runs over more rows and scrolls the screen,
    // so the text is looked for on every row of the screen the wait showed.
    std::string shown;
    for (int r = 0; r < 25; ++r)
        shown += term_.captured_row(r) + "\n";
    EXPECT_NE(shown.find("Unable to create"), std::string::npos) << shown;
    EXPECT_TRUE(std::filesystem::is_symlink(path("FILES.BBS")));
}

}  // namespace
}  // namespace tk::test
