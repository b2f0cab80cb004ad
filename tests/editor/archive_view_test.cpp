// The V command on a fixture area, run on scripted keys: the listing of each format with
// heading, member lines and totals, the pager, the choice of the reader by the first byte
// and the failure texts.
#include "editor/commands/archive_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <tuple>

#include "editor/archive_layouts.h"
#include "editor/editor_fixture.h"
#include "editor/editor_state.h"
#include "host/dos_time.h"
#include "sample-bbs/sample_bbs.h"
#include "term/diagnostics.h"
#include "term/display.h"
#include "term/fossil.h"
#include "test_support/host_env.h"
#include "test_support/remote_peer.h"

namespace tk::test {
namespace {

// The two members that the tests of the formats, of the DWC time and of the odd names share. The
// tests look for the names by row and copy the vector when they need to change a member.
const std::vector<LayoutMember> TWO = {
    {"FIRST.TXT", 1000, 400, dos_date(1991, 5, 1), dos_time(10, 0), 0x1234, 2},
    {"SECOND.TXT", 20, 20, dos_date(1992, 6, 2), dos_time(12, 30, 2), 0xBEEF, 2},
};

// Names count from 1 without leading zeros, so a search needs the space after the number:
// "MEMBER1" alone would also match MEMBER10.
std::vector<LayoutMember> numbered(int n) {
    std::vector<LayoutMember> members;
    for (int i = 1; i <= n; ++i)
        members.push_back(
            {"MEMBER" + std::to_string(i), 100, 50, dos_date(1991, 5, 1), dos_time(10, 0), 0, 2});
    return members;
}

// Each test arms the capture first and then runs V with view(): captured_row() and row_of() read
// the screen as it stood when the chosen key was asked for, while shows() reads the screen left
// after the run.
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
        // The "v" is key 1, so the first key of `keys` is key 2, the number most tests give to
        // capture_at_key(). The closing escape goes to the editor; `keys` must answer each stop
        // and wait of the listing, or the escape is taken there.
        edit("v" + keys + "\x1b");
    }
    // The first of the 25 captured rows that holds the text, or -1. A test for a missing text
    // compares with -1, and "> 5" fails on a missing text too.
    int row_of(const std::string& text) const {
        for (int r = 0; r < 25; ++r)
            if (term_.captured_row(r).find(text) != std::string::npos) return r;
        return -1;
    }

    ScopedEnv drives_;
};

TEST_F(ViewArchive, ZipListingWithHeadingMemberLinesAndTotals) {
    // One member for each special case of a line: a name of 12 characters that fits its column,
    // one of 20 that does not, an empty member, and one that grew when packed (1 to 3 bytes, so
    // 100 - 300 = -200%).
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
              "TWELVE12.TXT      1000  Deflated      400    60%  05-01-91  10:00:00  1234");
    // A name too long for its column has a row to itself and the figures follow on the next, so
    // four members fill the five rows 4 to 8 and the totals move down by one.
    EXPECT_EQ(term_.captured_row(5), "TWENTY_CHARS_NAME.TX");
    EXPECT_EQ(term_.captured_row(6),
              "                    20   Stored        20     0%  05-01-91  12:30:02  BEEF");
    EXPECT_EQ(term_.captured_row(7),
              "EMPTY.TXT            0   Stored         0     0%  02-29-00  00:00:00  0000");
    EXPECT_EQ(term_.captured_row(8),
              "GREW.BIN             1   Shrunk         3   -200%  12-31-95  23:59:58  00AB");
    EXPECT_EQ(term_.captured_row(9), "----            ------             ------  -----");
    // The total ratio comes from the sums and is no average of the lines: 423 of 1021 bytes saves
    // 58.57%, shown as 59%.
    EXPECT_EQ(term_.captured_row(10), "Total      4      1021                423    59%");
    EXPECT_TRUE(term_.shows("TEST.ZIP")) << "the editor screen is drawn again";
    EXPECT_FALSE(term_.shows("Contents of"));
}

TEST_F(ViewArchive, EachFormatByItsFirstByte) {
    // The last case changes only the first byte, from "P" to "p": the reader is chosen without
    // regard to case, and the ZIP reader still lists both members although the first signature is
    // altered.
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
        // Two member lines on rows 4 and 5 and the dashes on row 6 put the totals on row 7.
        EXPECT_EQ(term_.captured_row(7).substr(0, 12), "Total      2") << c.name;
    }
}

// The sample BBS's archives (those of the demo too) are real: V lists their members, and
// the files keep the sizes the sample's lists show.
TEST_F(ViewArchive, TheSampleArchivesShowTheirMembers) {
    // From the file's extension to the name in the heading; files with other extensions are passed
    // over.
    const std::map<std::string, std::string> formats = {{"ZIP", "ZIP"}, {"ARC", "ARC/PAK"},
                                                        {"ZOO", "ZOO"}, {"LZH", "LHARC"},
                                                        {"ARJ", "ARJ"}, {"DWC", "DWC"}};
    const std::map<std::string, std::size_t> sizes = {{"TARNKEL.ZIP", 2048},
                                                      {"ORPHAN.ARC", 300},
                                                      {"LIST75.ZIP", 1500},
                                                      {"TETRIS.ZIP", 800},
                                                      {"NODELIST.ZIP", 1200}};
    // The formats met on the way. The check after the loop needs all six, so the test cannot pass
    // just because the sample has no archive of some format.
    std::set<std::string> seen;
    for (const sample::SampleArea& area : sample::demo_sample("1.10").areas) {
        for (const sample::SampleFile& f : area.files) {
            // A name without a dot gives npos + 1 = 0 and so the whole name, which is not a key of
            // `formats`.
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
            // All sample members are stored, which LHARC shows by its method code "-lh0-" and not
            // by a word.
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
    // With no member lines the dashes stand on row 4 and the totals on row 5.
    EXPECT_EQ(term_.captured_row(5).substr(0, 12), "Total      0");
}

// A POSIX tar of `members` (name, length, Unix time), data filled with "x".
std::string tar_of(const std::vector<std::tuple<std::string, std::size_t, std::time_t>>& members) {
    // Each member is a header block of 512 bytes and then its data, filled up to a whole block.
    // Names must fit the 100 bytes before the mode field.
    std::string a;
    for (const auto& [name, length, mtime] : members) {
        std::string h(512, '\0');
        // Writes width - 1 octal digits with leading zeros and leaves the zero byte behind them as
        // the end of the field: 1234 in a width of 12 becomes "00000002322". A value with more
        // digits would lengthen the header and shift the fields after it.
        auto octal = [&h](std::size_t at, std::size_t width, unsigned long long v) {
            char b[24];
            std::snprintf(b, sizeof b, "%0*llo", static_cast<int>(width - 1), v);
            h.replace(at, width - 1, b);
        };
        h.replace(0, name.size(), name);
        octal(100, 8, 0644);
        octal(108, 8, 0);
        octal(116, 8, 0);
        octal(124, 12, length);
        octal(136, 12, static_cast<unsigned long long>(mtime));
        h[156] = '0';
        // The length of 8 is given because the text holds a zero byte, where a plain C string
        // would end. The literal is in two parts, as "\000" in one piece would be read as a single
        // octal escape.
        h.replace(257, 8,
                  std::string("ustar\0"
                              "00",
                              8));
        // The checksum is taken over the whole header with its own eight bytes as spaces, so they
        // are filled before the sum and the digits go in after it. Six digits and a zero byte
        // replace seven of them; the eighth stays a space.
        h.replace(148, 8, "        ");
        unsigned sum = 0;
        for (unsigned char c : h)
            sum += c;
        char b[8];
        std::snprintf(b, sizeof b, "%06o", sum);
        h.replace(148, 7, std::string(b, 6) + '\0');
        // The outer remainder keeps a length that is a multiple of 512, or zero, from gaining a
        // whole block of padding. 1234 bytes leave 210 in the last block and get 302 zeros.
        a += h + std::string(length, 'x') + std::string((512 - length % 512) % 512, '\0');
    }
    // Two blocks of zeros end a tar archive.
    return a + std::string(1024, '\0');
}

// Formats read through libarchive: the heading names the format, Method, Size, Ratio and CRC
// stay blank; times to the second. A DWC time keeps its odd second too.
TEST_F(ViewArchive, FormatsOfTodayAndTimesToTheSecond) {
    // A DOS time counts in steps of two seconds, so 14:15:16 is as near as from_dos() can come;
    // the added second makes 14:15:17, which shows only if the listing does not go through a DOS
    // time.
    const std::time_t t = host::from_dos({dos_date(2024, 3, 9), dos_time(14, 15, 16)}) + 1;
    term_.capture_at_key(2);
    // A first byte of "P" is tried as ZIP first.
    view("T.TAR", tar_of({{"PAPER.TXT", 1234, t}, {"SECOND_LONG_NAME.TXT", 5, t - 1}}), "\r");
    EXPECT_EQ(row_of("T.TAR        Contents of POSIX ustar format"), 1) << term_.captured_row(1);
    EXPECT_EQ(term_.captured_row(4),
              "PAPER.TXT         1234                            03-09-24  14:15:17");
    EXPECT_EQ(term_.captured_row(5), "SECOND_LONG_NAME.TXT");
    EXPECT_EQ(term_.captured_row(6),
              "                     5                            03-09-24  14:15:16");
    EXPECT_EQ(term_.captured_row(8), "Total      2      1239");

    std::string dwc = dwc_layout({TWO[1]});
    // The byte lies 27 + 34 - 17 = 44 before the end, which holds for an archive of this one
    // member. Raising it by one moves the time shown from 12:30:02 to 12:30:03.
    const std::size_t entry = dwc.size() - 27 - 34 + 17;
    dwc[entry] = static_cast<char>(dwc[entry] + 1);
    term_.capture_at_key(2);
    view("T.DWC", dwc, "\r");
    EXPECT_NE(term_.captured_row(4).find("06-02-92  12:30:03  BEEF"), std::string::npos)
        << term_.captured_row(4);
}

TEST_F(ViewArchive, PagerStopsAfterTwentyLinesOnTwentyFiveRows) {
    term_.capture_at_key(2);
    view("BIG.ZIP", zip_layout(numbered(30)), "n");  // N: stop, no totals and no wait
    // Twenty member lines fill rows 4 to 23, and the question stands on row 24.
    EXPECT_EQ(row_of("MEMBER1 "), 4);
    EXPECT_EQ(row_of("MEMBER20 "), 23);
    EXPECT_EQ(row_of("MEMBER21 "), -1);
    EXPECT_NE(term_.captured_row(24).find("More? [Y,n,=]"), std::string::npos);

    // Key 2 is now the answer to the stop, so key 3 is the wait after the totals.
    term_.capture_at_key(3);
    view("BIG.ZIP", zip_layout(numbered(30)), "=\r");  // "=": the rest without stops
    EXPECT_GE(row_of("MEMBER30 "), 0);
    EXPECT_GE(row_of("Total     30"), 0);

    // Key 3 is the answer to the second stop, where 40 members have been listed. The last return
    // is for the wait after the totals, as the ten members left cause no third stop.
    term_.capture_at_key(3);
    view("BIG.ZIP", zip_layout(numbered(50)), "y\r\r");  // a second stop after 20 more
    EXPECT_GE(row_of("MEMBER40 "), 0);
    EXPECT_EQ(row_of("MEMBER41 "), -1);
}

TEST_F(ViewArchive, ArjMainHeaderCountsForPaging) {
    // The main header uses up one of the twenty lines without being shown, so the stop comes after
    // 19 members and row 23 holds none.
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
    // Each control byte becomes one "?", while \x4F is a plain "O" and stays. The nine characters
    // are then padded to the 12 of the column.
    EXPECT_EQ(term_.captured_row(4).substr(0, 12), "A??O?[2JB   ");
    // 30 MB of 60 MB: the product of 100 does not fit 32 bits.
    EXPECT_EQ(compression_ratio(30'000'000, 60'000'000), 50);
    // The packed size comes first and the length second. A zero in either gives 0: an empty packed
    // size is not shown as 100%, and a zero length is never divided by.
    EXPECT_EQ(compression_ratio(3, 1), -200);
    EXPECT_EQ(compression_ratio(0, 10), 0);
    EXPECT_EQ(compression_ratio(10, 0), 0);
}

TEST_F(ViewArchive, NothingForAMissingEntry) {
    files_bbs("GONE.ZIP Not here\n");
    // The escape must reach the editor; a wait in V would take it and leave the editor without a
    // key to end on.
    edit("v\x1b");  // V reads no key
    EXPECT_EQ(view_archive(session), 0);
}

TEST_F(ViewArchive, RemoteCallerCanStopAndCarrierIsWatched) {
    SocketPeer peer;
    ASSERT_TRUE(fossil_open(peer.link(), LocalSide{}));
    screen().active_flags = DISP_REMOTE | DISP_ANSI;
    // The pager counts the line through the reference and returns 1 to go on, 0 to stop.
    int counter = 0, limit = 19;
    EXPECT_EQ(archive_pager(counter, limit), 1);
    EXPECT_EQ(counter, 1);
    peer.send("\x03");  // a ^C waiting from the caller stops the listing
    EXPECT_EQ(archive_pager(counter, limit), 0);
    // The ^C has been taken from the line, so it cannot reach what reads keys next.
    EXPECT_EQ(fossil_peek(), host::LINK_NOTHING_WAITING);
    // With the carrier gone the pager does not return but ends the process with code 3.
    // EXPECT_EXIT runs it in a child process, so the test itself goes on.
    diagnostics().carrier_present = [] { return false; };
    EXPECT_EXIT(archive_pager(counter, limit), ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace tk::test
