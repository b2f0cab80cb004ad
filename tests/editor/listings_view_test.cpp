// The W, L and B commands on a fixture area: the raw directory (with its right and the
// drive map's limits), the text view with its pager, wrap and bit-7 rule, and the file
// date set to now.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "editor/command_loop.h"
#include "editor/commands/raw_directory.h"
#include "editor/editor_fixture.h"
#include "editor/editor_state.h"
#include "editor/listing_break.h"
#include "host/clock.h"
#include "host/dos_time.h"
#include "test_support/host_env.h"

namespace tk::test {
namespace {

class RawDirectory : public EditorFixture {
  protected:
    void SetUp() override {
        file("FOO.ZIP", "12345");
        std::filesystem::create_directories(dir_ + "/SUB");
        files_bbs("FOO.ZIP Foo\n");
    }
};

TEST_F(RawDirectory, EnterTwiceListsTheAreaDirectory) {
    term_.capture_at_key(4);  // the wait after the listing
    edit(
        "w\r\r"
        "\r"
        "\x1b");
    EXPECT_TRUE(term_.captured_shows("directory: " + dir_));
    EXPECT_TRUE(term_.captured_shows("FOO.ZIP              5  05-12-91  00:00:00"));
    EXPECT_TRUE(term_.captured_shows("FILES.BBS"));
    EXPECT_TRUE(term_.captured_shows("SUB           <DIR>"));
    EXPECT_TRUE(term_.shows("Area:"));  // the editor is back (now)
}

TEST_F(RawDirectory, NeedsTheRight) {
    settings().option_flags &= ~RIGHT_RAWDIR;
    edit("w\x1b");
    EXPECT_FALSE(term_.shows("Enter directory name"));
}

TEST_F(RawDirectory, TypedPathsStayOnTheDriveMap) {
    ScopedEnv drives("TARN_KEL_DRIVES", "C=" + scratch_.path());
    scratch_.write("ROOT.TXT", "x");
    area_->directory = "C:\\UPLOADS";
    EXPECT_EQ(raw_directory_path("", "C:\\UPLOADS"), "C:\\UPLOADS");
    EXPECT_EQ(raw_directory_path("\\OTHER", "C:\\UPLOADS"), "C:\\OTHER");
    EXPECT_EQ(raw_directory_path("OTHER", "C:\\UPLOADS"), "C:\\OTHER");
    EXPECT_EQ(raw_directory_path("D:\\X", "C:\\UPLOADS"), "D:\\X");
    EXPECT_EQ(raw_directory_path("..\\X", "/srv/area"), "");
    EXPECT_EQ(raw_directory_path("SUB", "/srv/area"), "/srv/area\\SUB");
    // An area without its directory (a database area whose folder is gone): only a drive.
    EXPECT_EQ(raw_directory_path("SUB", ""), "");
    EXPECT_EQ(raw_directory_path("\\ETC", ""), "");
    EXPECT_EQ(raw_directory_path("C:\\UPLOADS", ""), "C:\\UPLOADS");
    term_.capture_at_key(15);  // the wait after the listing
    edit(
        "w..\\..\\..\\..\r\r"
        "\r"
        "\x1b");  // climbs no higher than the drive's root
    EXPECT_TRUE(term_.captured_shows("ROOT.TXT"));
    EXPECT_TRUE(term_.captured_shows("UPLOADS       <DIR>"));
}

class TextView : public EditorFixture {
  protected:
    void view(const std::string& text, const std::string& keys, int capture_key) {
        file("README.TXT", text);
        files_bbs("README.TXT Read me\n");
        term_.capture_at_key(capture_key);
        edit("l" + keys + "\x1b");
    }
};

TEST_F(TextView, PausesAfterAPageAndStopsOrGoesOn) {
    std::string text;
    for (int i = 1; i <= 200; ++i)
        text += "line " + std::to_string(i) + "\n";
    view(text,
         "n"
         "\r",
         2);  // the first More?: N ends at once
    EXPECT_EQ(term_.captured_row(21), "line 22");
    EXPECT_NE(term_.captured_row(23).find("More? [Y,n,=]"), std::string::npos);
    view(text,
         "="
         "\r",
         3);  // = lists the rest without stopping
    EXPECT_TRUE(term_.shows("Area:"));
    EXPECT_NE(term_.captured_row(23).find("line 200"), std::string::npos);
}

TEST_F(TextView, WrapsAtTheLastColumnAndSetsBit7OfControlCharacters) {
    view(std::string(100, 'A') + "\n\x01x\n", "\r", 2);
    EXPECT_EQ(term_.captured_row(0), std::string(80, 'A'));
    EXPECT_EQ(term_.captured_row(1), std::string(20, 'A'));
    EXPECT_EQ(static_cast<unsigned char>(term_.captured_row(2)[0]), 0x81);
    EXPECT_EQ(term_.captured_row(2).substr(1), "x");
}

TEST_F(TextView, AFileThatCannotBeOpenedIsReported) {
    file("README.TXT");
    files_bbs("README.TXT Read me\n");
    ASSERT_EQ(load(), 1);
    std::filesystem::remove(path("README.TXT"));
    term_.type("l\r\x1b");
    term_.capture_at_key(2);
    edit_area(session);
    // On the prompt row, or above it when a long path runs over more rows.
    EXPECT_TRUE(term_.captured_shows("Can't open"));
    EXPECT_TRUE(term_.shows("README.TXT"));  // the editor is back
}

TEST(ListingBreak, ACtrlCDuringTheListingSetsTheFlagOnly) {
    {
        ListingBreak brk;
        EXPECT_FALSE(brk.requested());
        std::raise(SIGINT);  // what ^C at the console gives while a listing runs
        EXPECT_TRUE(brk.requested());
    }
    ListingBreak again;  // a new listing starts with the flag clear
    EXPECT_FALSE(again.requested());
}

class SetDate : public EditorFixture {
  protected:
    void SetUp() override {
        file("FOO.ZIP");
        files_bbs("FOO.ZIP Foo\nGONE.ZIP Gone\n");
    }
};

TEST_F(SetDate, TheFileAndTheLineTakeTheDateOfNow) {
    std::tm noon{};
    noon.tm_year = 2026 - 1900;
    noon.tm_mon = 11;
    noon.tm_mday = 20;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    host::ScopedClock clock(std::mktime(&noon));
    term_.capture_at_key(2);
    edit(
        "b"
        "\x1b");  // FILES.BBS in use: the listing itself is unchanged
    EXPECT_NE(term_.captured_row(2).find("12-20-26"), std::string::npos);
    host::DosStamp stamp;
    ASSERT_TRUE(host::file_stamp(path("FOO.ZIP"), stamp));
    EXPECT_EQ(stamp.date, (46 << 9) | (12 << 5) | 20);
    EXPECT_EQ(stamp.time, 12 << 11);
}

TEST_F(SetDate, MissingEntriesAreLeftAndTheDatabaseMarksTheChange) {
    edit(
        "+b"
        "\x1b");  // nothing on a missing entry
    term_.type(
        "b"
        "\x1bq");  // changed: ESC asks, Q leaves without saving
    ASSERT_EQ(load(), 1);
    settings().bbs_kind = BBS_KIND_170;
    edit_area(session);
}

}  // namespace
}  // namespace tk::test
