// The V command on a fixture area, run on scripted keys: the listing of each format with
// heading, member lines and totals, the pager, the choice of the reader by the first byte
// and the failure texts.
#include "editor/archive_view.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "editor/archive_layouts.h"
#include "editor/editor_fixture.h"
#include "editor/editor_state.h"
#include "sample-bbs/sample_bbs.h"
#include "term/diagnostics.h"
#include "term/display.h"
#include "term/fossil.h"
#include "test_support/host_env.h"
#include "test_support/remote_peer.h"

namespace tk::test {
namespace {

const std::vector<LayoutMember> TWO = {
    {"FIRST.TXT", 1000, 400, dos_date(1991, 5, 1), dos_time(10, 0), 0x1234, 2},
    {"SECOND.TXT", 20, 20, dos_date(1992, 6, 2), dos_time(12, 30, 2), 0xBEEF, 2},
};

std::vector<LayoutMember> numbered(int n) {
    std::vector<LayoutMember> members;
    for (int i = 1; i <= n; ++i)
        members.push_back(
            {"MEMBER" + std::to_string(i), 100, 50, dos_date(1991, 5, 1), dos_time(10, 0), 0, 2});
    return members;
}

class ViewArchive : public EditorFixture {
  protected:
    // The area's directory as a DOS path on drive C, so that screen texts do not depend on
    // where the build tree lies.
    ViewArchive() : drives_("TARN_KEL_DRIVES", "C=" + scratch_.path()) {
        area_->directory = "C:\\UPLOADS";
    }
    // `name` holding `bytes` as the only entry; V on it with the keys that follow.
    void view(const std::string& name, const std::string& bytes, const std::string& keys) {
        file(name, bytes);
        files_bbs(name + " An archive\n");
        edit("v" + keys + "\x1b");
    }
    int row_of(const std::string& text) const {
        for (int r = 0; r < 25; ++r)
            if (term_.captured_row(r).find(text) != std::string::npos) return r;
        return -1;
    }

    ScopedEnv drives_;
};

TEST_F(ViewArchive, ZipListingWithHeadingMemberLinesAndTotals) {
    const std::vector<LayoutMember> members = {
        {"TWELVE12.TXT", 1000, 400, dos_date(1991, 5, 1), dos_time(10, 0), 0x1234, 8},
        {"TWENTY_CHARS_NAME.TX", 20, 20, dos_date(1991, 5, 1), dos_time(12, 30, 2), 0xBEEF, 0},
        {"EMPTY.TXT", 0, 0, dos_date(2000, 2, 29), dos_time(0, 0), 0, 0},
        {"GREW.BIN", 1, 3, dos_date(1995, 12, 31), dos_time(23, 59, 58), 0xAB, 1},
    };
    term_.capture_at_key(2);  // the wait after the totals
    view("TEST.ZIP", zip_layout(members), "\r");
    EXPECT_EQ(term_.captured_row(0), "");
    EXPECT_EQ(term_.captured_row(1), "C:\\UPLOADS\\TEST.ZIP     Contents of ZIP");
    EXPECT_EQ(term_.captured_row(2),
              "Filename        Length   Method     Size   Ratio    Date      Time    CRC");
    EXPECT_EQ(term_.captured_row(4),
              "TWELVE12.TXT      1000  Unknown       400    60%  05-01-91  10:00:00  1234");
    EXPECT_EQ(term_.captured_row(5), "TWENTY_CHARS_NAME.TX");
    EXPECT_EQ(term_.captured_row(6),
              "                    20   Stored        20     0%  05-01-91  12:30:02  BEEF");
    EXPECT_EQ(term_.captured_row(7),
              "EMPTY.TXT            0   Stored         0     0%  02-29-00  00:00:00  0000");
    EXPECT_EQ(term_.captured_row(8),
              "GREW.BIN             1   Shrunk         3   -200%  12-31-95  23:59:58  00AB");
    EXPECT_EQ(term_.captured_row(9), "----            ------             ------  -----");
    EXPECT_EQ(term_.captured_row(10), "Total      4      1021                423    59%");
    EXPECT_TRUE(term_.shows("TEST.ZIP")) << "the editor screen is drawn again";
    EXPECT_FALSE(term_.shows("Contents of"));
}

TEST_F(ViewArchive, EachFormatByItsFirstByte) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* format;
    } cases[] = {
        {"T.ARC", arc_layout(TWO), "ARC/PAK"},
        {"T.ZOO", zoo_layout(TWO), "ZOO"},
        {"T.ZIP", zip_layout(TWO), "ZIP"},
        {"T.LZH", lharc_layout(TWO, 1), "LHARC"},
        {"T.ARJ", arj_layout(TWO, true), "ARJ"},
        {"T.DWC", dwc_layout(TWO, 'X'), "DWC"},  // tried as LHARC first
        {"T.PK", "p" + zip_layout(TWO).substr(1), "ZIP"},
    };
    for (const Case& c : cases) {
        term_.capture_at_key(2);
        view(c.name, c.bytes, "\r");
        EXPECT_EQ(row_of(std::string("Contents of ") + c.format), 1) << c.name;
        EXPECT_EQ(term_.captured_row(4).substr(0, 9), "FIRST.TXT") << c.name;
        EXPECT_EQ(term_.captured_row(5).substr(0, 10), "SECOND.TXT") << c.name;
        EXPECT_EQ(term_.captured_row(7).substr(0, 12), "Total      2") << c.name;
    }
}

// The sample BBS's archives (those of the demo too) are real: V lists their members, and
// the files keep the sizes the sample's lists show.
TEST_F(ViewArchive, TheSampleArchivesShowTheirMembers) {
    const std::map<std::string, std::string> formats = {{"ZIP", "ZIP"}, {"ARC", "ARC/PAK"},
                                                        {"ZOO", "ZOO"}, {"LZH", "LHARC"},
                                                        {"ARJ", "ARJ"}, {"DWC", "DWC"}};
    const std::map<std::string, std::size_t> sizes = {{"TARNKEL.ZIP", 2048},
                                                      {"ORPHAN.ARC", 300},
                                                      {"LIST75.ZIP", 1500},
                                                      {"TETRIS.ZIP", 800},
                                                      {"NODELIST.ZIP", 1200}};
    std::set<std::string> seen;
    for (const sample::SampleArea& area : sample::demo_sample("1.10").areas) {
        for (const sample::SampleFile& f : area.files) {
            const std::string ext = f.name.substr(f.name.find('.') + 1);
            if (!formats.count(ext)) continue;
            SCOPED_TRACE(f.name);
            seen.insert(ext);
            if (sizes.count(f.name)) {
                EXPECT_EQ(f.contents.size(), sizes.at(f.name));
            }
            term_.capture_at_key(2);
            view(f.name, f.contents, "\r");
            EXPECT_EQ(row_of("Contents of " + formats.at(ext)), 1);
            EXPECT_TRUE(row_of("Total      2") > 5 || row_of("Total      3") > 5);
            EXPECT_EQ(term_.captured_row(4).find("Unknown"), std::string::npos);
            const std::string stored = ext == "LZH" ? "-lh0-" : "Stored";
            EXPECT_NE(term_.captured_row(4).find(stored), std::string::npos)
                << term_.captured_row(4);
            EXPECT_NE(term_.captured_row(4).find("03-10-92"), std::string::npos)
                << term_.captured_row(4);
        }
    }
    EXPECT_EQ(seen.size(), formats.size());
}

TEST_F(ViewArchive, FailureTexts) {
    term_.capture_at_key(2);
    view("NOTES.TXT", "Xylophones are not archives", "\r");
    EXPECT_EQ(row_of("C:\\UPLOADS\\NOTES.TXT is not a valid archive format!"), 23);

    term_.capture_at_key(2);
    view("ZEBRA.TXT", "Zebra crossing: no archive but long enough for a ZOO header", "\r\r");
    EXPECT_EQ(row_of("C:\\UPLOADS\\ZEBRA.TXT  Not a Zoo archive!"), 23);
    EXPECT_TRUE(term_.shows("ZEBRA.TXT"));

    // ZIP and ARJ list nothing when the signature is wrong: zero totals.
    term_.capture_at_key(2);
    view("PLAIN.TXT", "Plain text beginning with P", "\r");
    EXPECT_EQ(term_.captured_row(5).substr(0, 12), "Total      0");
}

TEST_F(ViewArchive, PagerStopsAfterTwentyLinesOnTwentyFiveRows) {
    term_.capture_at_key(2);
    view("BIG.ZIP", zip_layout(numbered(30)), "n");  // N: stop, no totals and no wait
    EXPECT_EQ(row_of("MEMBER1 "), 4);
    EXPECT_EQ(row_of("MEMBER20 "), 23);
    EXPECT_EQ(row_of("MEMBER21 "), -1);
    EXPECT_NE(term_.captured_row(24).find("More? [Y,n,=]"), std::string::npos);

    term_.capture_at_key(3);
    view("BIG.ZIP", zip_layout(numbered(30)), "=\r");  // "=": the rest without stops
    EXPECT_GE(row_of("MEMBER30 "), 0);
    EXPECT_GE(row_of("Total     30"), 0);

    term_.capture_at_key(3);
    view("BIG.ZIP", zip_layout(numbered(50)), "y\r\r");  // a second stop after 20 more
    EXPECT_GE(row_of("MEMBER40 "), 0);
    EXPECT_EQ(row_of("MEMBER41 "), -1);
}

TEST_F(ViewArchive, ArjMainHeaderCountsForPaging) {
    term_.capture_at_key(2);
    view("BIG.ARJ", arj_layout(numbered(30), false), "n");
    EXPECT_EQ(row_of("MEMBER1 "), 4);
    EXPECT_EQ(row_of("MEMBER19 "), 22);
    EXPECT_EQ(row_of("MEMBER20 "), -1);
    EXPECT_EQ(row_of("TEST.ARJ"), -1);
}

TEST_F(ViewArchive, NamesAreShownOnlyAndRatiosOfLargeMembersHold) {
    std::vector<LayoutMember> members = TWO;
    members[0].name = "A\x16\x01\x4F\x1b[2JB";  // colour and terminal codes
    term_.capture_at_key(2);
    view("T.ZIP", zip_layout(members), "\r");
    EXPECT_EQ(term_.captured_row(4).substr(0, 12), "A??O?[2JB   ");
    // 30 MB of 60 MB: the product of 100 does not fit 32 bits.
    EXPECT_EQ(compression_ratio(30'000'000, 60'000'000), 50);
    EXPECT_EQ(compression_ratio(3, 1), -200);
    EXPECT_EQ(compression_ratio(0, 10), 0);
    EXPECT_EQ(compression_ratio(10, 0), 0);
}

TEST_F(ViewArchive, NothingForAMissingEntry) {
    files_bbs("GONE.ZIP Not here\n");
    edit("v\x1b");  // V reads no key
    EXPECT_EQ(view_archive(), 0);
}

TEST_F(ViewArchive, RemoteCallerCanStopAndCarrierIsWatched) {
    SocketPeer peer;
    ASSERT_TRUE(fossil_open(peer.link(), LocalSide{}));
    screen().active_flags = DISP_REMOTE | DISP_ANSI;
    int counter = 0, limit = 19;
    EXPECT_EQ(archive_pager(counter, limit), 1);
    EXPECT_EQ(counter, 1);
    peer.send("\x03");  // a ^C waiting from the caller stops the listing
    EXPECT_EQ(archive_pager(counter, limit), 0);
    EXPECT_EQ(fossil_peek(), host::LINK_NOTHING_WAITING);
    diagnostics().carrier_present = [] { return false; };
    EXPECT_EXIT(archive_pager(counter, limit), ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace tk::test
