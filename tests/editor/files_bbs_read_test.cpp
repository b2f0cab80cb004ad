// Reading FILES.BBS from disk into the listing: sizes, dates, missing files, wildcard
// expansion, orphans, the create question and names that must not reach the disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "editor/editor_fixture.h"
#include "editor/editor_state.h"
#include "editor/listing/files_bbs_change.h"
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

// The file is read in blocks of 128 KiB: lines cut by a block's end, a CR LF split between
// two blocks and a last line without a line end come out as from a file read whole, and the
// change check sees the same bytes.
TEST_F(FilesBbsRead, LinesAcrossReadBlocksComeOutWhole) {
    constexpr std::size_t BLOCK = std::size_t{1} << 17;
    const std::string pad = "-" + std::string(61, '=') + "\r\n";  // 64 bytes
    std::string bytes;
    while (bytes.size() + 2 * pad.size() < BLOCK)
        bytes += pad;
    const std::string across = "ACROSS.ZIP Cut by the end of a block";
    // The CR of this line is the last byte of the first block, its LF the first of the next.
    bytes += "-" + std::string(BLOCK - bytes.size() - across.size() - 1 - 3, '+') + "\r\n";
    bytes += across + "\r\n";
    ASSERT_EQ(bytes[BLOCK - 1], '\r');
    const std::string second = "SECOND.ZIP Within the second block";
    bytes += second + "\r\n";
    while (bytes.size() < 2 * BLOCK + 10)
        bytes += pad;
    bytes.resize(2 * BLOCK - 5);  // a comment cut by the end of the second block
    bytes += "=====\r\nLAST.ZIP No line end";
    scratch_.write("UPLOADS/FILES.BBS", bytes);
    file("ACROSS.ZIP");
    ASSERT_EQ(load(), 1);

    std::string_view rest = bytes, text;
    std::vector<std::string_view> texts;
    int across_at = -1;
    while (host::next_text_line(rest, text)) {
        if (text == across) across_at = static_cast<int>(texts.size());
        texts.push_back(text);
    }
    const int count = static_cast<int>(texts.size());
    ASSERT_EQ(session.listing.count(), count);
    const ListingLine& cut = session.listing.line_at(across_at);
    EXPECT_EQ(cut.name, "ACROSS.ZIP");
    EXPECT_EQ(cut.description, "Cut by the end of a block");
    EXPECT_EQ(cut.flags, LINE_FILE);
    EXPECT_EQ(session.listing.line_at(across_at + 1).name, "SECOND.ZIP");
    EXPECT_EQ(session.listing.line_at(count - 2).description, texts[count - 2]);
    EXPECT_TRUE(texts[count - 2].ends_with("=====")) << texts[count - 2];
    EXPECT_EQ(session.listing.line_at(count - 1).name, "LAST.ZIP");
    EXPECT_EQ(session.listing.line_at(count - 1).description, "No line end");

    const FilesBbsSeen whole = seen_files_bbs(bytes, session.editor.files_bbs_seen.identity);
    EXPECT_EQ(session.editor.files_bbs_seen.bytes, whole.bytes);
    EXPECT_EQ(session.editor.files_bbs_seen.hash, whole.hash);
    EXPECT_EQ(session.editor.files_bbs_seen.ends_in_lf, false);
    EXPECT_EQ(compare_with_seen(session.editor.files_bbs_seen, true, bytes).kind, DiskChange::none);
}

TEST(BytesHash, SameValueHoweverTheBytesAreCut) {
    std::string bytes;
    for (int i = 0; i < 300; ++i)
        bytes += static_cast<char>(i * 37 + 11);
    BytesHash whole;
    whole.add(bytes);
    for (std::size_t a : {0, 1, 7, 8, 9, 64, 299})
        for (std::size_t b : {0, 1, 3, 8, 17}) {
            const std::size_t cut_b = std::min(bytes.size(), a + b);
            BytesHash pieces;
            pieces.add(std::string_view(bytes).substr(0, a));
            pieces.add(std::string_view(bytes).substr(a, cut_b - a));
            pieces.add(std::string_view(bytes).substr(cut_b));
            EXPECT_EQ(pieces.value(), whole.value()) << a << " " << b;
            EXPECT_EQ(pieces.size(), bytes.size());
        }
    BytesHash other;
    other.add(bytes.substr(0, 299) + "x");
    EXPECT_NE(other.value(), whole.value());
    BytesHash longer;
    longer.add(bytes + std::string(1, '\0'));
    EXPECT_NE(longer.value(), whole.value());
    // Two words traded, whether they go to the same lane or to neighbouring ones.
    for (std::size_t apart : {8, 32}) {
        std::string traded = bytes;
        std::swap_ranges(traded.begin() + 40, traded.begin() + 48,
                         traded.begin() + 40 + static_cast<std::ptrdiff_t>(apart));
        BytesHash swapped;
        swapped.add(traded);
        EXPECT_NE(swapped.value(), whole.value()) << apart;
    }
}

}  // namespace
}  // namespace tk::test
