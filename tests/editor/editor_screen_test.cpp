// The editor's screen: the columns and colours of every kind of listing line, the status
// bar, the help lines and the navigation commands.
#include "editor/editor_screen.h"

#include <gtest/gtest.h>

#include "editor/editor_metrics.h"
#include "runtime/run_state.h"
#include "editor/editor_fixture.h"
#include "editor/editor_state.h"
#include "editor/line_commands.h"
#include "term/display.h"

namespace tk::test {
namespace {

// Six listing lines come from this setup: FOO.ZIP, GONE.ZIP, *.TXT, its match A.TXT, the comment,
// and NEW.ZIP, which no entry names. Line n is drawn on screen row n + 2, below the status bar.
class EditorScreen : public EditorFixture {
  protected:
    void SetUp() override {
        file("FOO.ZIP", std::string(1234, 'x'));
        file("A.TXT");
        file("NEW.ZIP");
        files_bbs("FOO.ZIP Foo desc\nGONE.ZIP Missing one\n*.TXT Texts\n  -- comment --\n");
        // The tests look at the screen straight after this, so loading has to draw the window too.
        // A fatal failure here keeps the test body from running.
        ASSERT_EQ(load(), 1);
    }
    // Attributes of a run of columns, all expected equal.
    void expect_attr(int row, int from, int to, std::uint8_t attr) {
        for (int c = from; c <= to; ++c)
            EXPECT_EQ(term_.attr(row, c), attr) << "row " << row << " column " << c;
    }
};

TEST_F(EditorScreen, FileEntryColumnsWithDateAndHighlight) {
    // Line 0 is the current line: every colour has the blue background bit.
    EXPECT_EQ(term_.row(2).substr(0, 40), " FOO.ZIP         1234 05-12-91  Foo desc");
    // The background bit is 0x10, so the plain 0x03 becomes 0x13. The runs are the tag mark, name,
    // size, date, and the rest of the row out to the last column.
    expect_attr(2, 0, 0, 0x13);
    expect_attr(2, 1, 13, 0x1E);
    expect_attr(2, 14, 21, 0x15);
    expect_attr(2, 22, 30, 0x12);
    expect_attr(2, 31, 79, 0x13);
    // The same line when it is not the current one.
    editor().current = 1;
    // The second argument counts window rows from 1, so window row 1 is screen row 2.
    show_line(0, 1);
    expect_attr(2, 0, 0, 0x03);
    expect_attr(2, 1, 13, 0x0E);
    expect_attr(2, 14, 21, 0x05);
    expect_attr(2, 22, 30, 0x02);
    expect_attr(2, 31, 79, 0x03);
}

TEST_F(EditorScreen, MissingWildcardMatchAndCommentLines) {
    EXPECT_EQ(term_.row(3), " GONE.ZIP          MISSING      Missing one");
    // The status word takes the place of both size and date, so one colour runs over columns 14 to
    // 30.
    expect_attr(3, 14, 30, 0x0C);
    EXPECT_EQ(term_.row(4), " *.TXT            WILDCARD      Texts");
    expect_attr(4, 14, 30, 0x0C);
    EXPECT_EQ(term_.row(5).substr(0, 32), " A.TXT              4 05-12-91 *");
    // The star in column 31 marks a file that is listed because a wildcard entry matched it.
    EXPECT_EQ(term_.attr(5, 31), 0x0C);
    // Comment text is shifted one column right, because column 0 is kept for the tag mark: two
    // leading blanks become three.
    EXPECT_EQ(term_.row(6), "   -- comment --");
    expect_attr(6, 0, 79, 0x0F);
    // Highlighted, it ends in plain text colour as a file entry does.
    editor().current = 4;
    show_line(4, 5);
    expect_attr(6, 0, 79, 0x1F);
    EXPECT_EQ(screen().cur_attr, 0x03);
    editor().current = 0;
    show_line(0, 1);
    EXPECT_EQ(screen().cur_attr, 0x03);
}

TEST_F(EditorScreen, TaggedOrphanAndAlternatePath) {
    // Making the orphan the current line is what turns its 0x0C into 0x1C below.
    editor().current = 5;
    ListingLine& orphan = listing().line_at(5);
    orphan.flags |= LINE_TAGGED;
    show_line(5, 6);
    // Where char is signed, 175 would read back as -81, so the cast is needed for the comparison.
    EXPECT_EQ(static_cast<unsigned char>(term_.ch(7, 0)), 175);
    EXPECT_EQ(term_.row(7).substr(32), "ORPHAN");
    expect_attr(7, 32, 37, 0x1C);
    listing().line_at(0).alternate_path = "D:\\ELSEWHERE";
    listing().line_at(0).flags |= LINE_MATCH;  // "@" wins over "*"
    show_line(0, 1);
    EXPECT_EQ(term_.ch(2, 31), '@');
    EXPECT_EQ(term_.attr(2, 31), 0x06);
}

TEST_F(EditorScreen, ColumnsWithoutDate) {
    settings().date_format.clear();
    // The column positions are worked out from the date format, so they must be computed again
    // after it changes, and the window drawn again after that.
    compute_editor_metrics();
    EXPECT_EQ(editor_metrics().description_column, 24);
    // Without the date the description moves from column 32 to 24 and takes the rest of the 80
    // columns: 80 - 24 = 56.
    EXPECT_EQ(editor_metrics().description_width, 56);
    show_window(0, 4);
    EXPECT_EQ(term_.row(2).substr(0, 28), " FOO.ZIP         1234   Foo ");
    EXPECT_EQ(term_.row(3).substr(0, 32), " GONE.ZIP     MISSING   Missing ");
    EXPECT_EQ(term_.row(4).substr(0, 24), " *.TXT        WILDCARD  ");
}

TEST_F(EditorScreen, StatusBarShowsAreaLineAndMode) {
    EXPECT_EQ(term_.row(0), "   Area:     1  UPLOADS                Line:   0");
    EXPECT_EQ(term_.attr(0, 3), 0x0A);
    EXPECT_EQ(term_.attr(0, 13), 0x0C);
    EXPECT_EQ(term_.attr(0, 16), 0x0B);
    EXPECT_EQ(term_.attr(0, 47), 0x0C);
    editor().mode = MODE_EDIT | MODE_INSERT;
    show_status();
    // The match begins with the blank in column 54, so the colour is checked on the "I" in column
    // 55.
    EXPECT_EQ(term_.find(" INSERT").second, 54);
    EXPECT_EQ(term_.attr(0, 55), 0x2F);
    // Mode bits add up to one label, each contributing its own words in a fixed order.
    editor().mode = MODE_MOVE | MODE_TAGGED | MODE_TO_AREA;
    show_status();
    EXPECT_TRUE(term_.shows(" MOVE TAGGED TO AREA "));
    editor().mode = MODE_RENAME | MODE_FIND;
    show_status();
    EXPECT_FALSE(term_.shows("OVER WRITE"));
    // The editor state is shared, so the mode is put back to 0 rather than left for later code.
    editor().mode = 0;
}

TEST_F(EditorScreen, HelpLinesUnderTheWindow) {
    show_help();
    // With 25 rows the page is 13: the window fills rows 2 to 15, row 16 separates, and help
    // starts on row 17.
    const int first = editor_metrics().page + 4;
    EXPECT_EQ(term_.row(first).substr(0, 24), " -) Up       +) Down    ");
    EXPECT_EQ(term_.attr(first, 1), 0x1E);
    EXPECT_EQ(term_.attr(first, 2), 0x03);
    EXPECT_NE(term_.row(first + 3).find("ESC)Don't save"), std::string::npos);
    EXPECT_EQ(term_.row(first + 4),
              " \") Ditto    ?) Info      !) DOS shell Y) zap line Z)ap file");
}

class Navigation : public EditorFixture {
  protected:
    void listing_of(int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "  comment " + std::to_string(i) + "\n";
        files_bbs(text);
        ASSERT_EQ(load(), 1);
    }
    int current_row_on_screen() {  // the highlighted row of the window
        // The window has page + 1 lines starting at row 2, so its last row is page + 2. Column 1
        // is tested because the highlight covers it on comments and file entries alike.
        for (int r = 2; r <= editor_metrics().page + 2; ++r)
            if (term_.attr(r, 1) & 0x10) return r;
        return -1;
    }
};

TEST_F(Navigation, PageDownOnShortListingSelectsTheLastLine) {
    listing_of(5);
    page_down();
    // All five lines fit in the window, so there is no page to turn to and the last line is chosen
    // instead.
    EXPECT_EQ(editor().current, 4);
    EXPECT_EQ(editor().row, 5);
    EXPECT_EQ(current_row_on_screen(), 6);
    line_down();
    EXPECT_EQ(editor().current, 4);
    tag_line();  // on the last line: tagged, the current line stays
    EXPECT_EQ(editor().current, 4);
    EXPECT_TRUE(listing().line_at(4).has(LINE_TAGGED));
}

TEST_F(Navigation, MovesAndScrollsThroughALongListing) {
    listing_of(40);  // page 13: 14 lines in the window
    struct Step {
        void (*command)();
        int current, top, bottom, row;
    } steps[] = {
        {line_down, 1, 0, 13, 2},    {page_down, 14, 13, 26, 2}, {page_down, 39, 26, 39, 14},
        {page_down, 39, 26, 39, 14}, {line_up, 38, 26, 39, 13},  {page_up, 25, 13, 26, 13},
        {go_top, 0, 0, 13, 1},       {line_up, 0, 0, 13, 1},     {go_bottom, 39, 26, 39, 14},
        {page_up, 26, 13, 26, 14},   {page_up, 0, 0, 13, 1},
    };
    for (const Step& s : steps) {
        s.command();
        EXPECT_EQ(editor().current, s.current);
        EXPECT_EQ(editor().top, s.top);
        EXPECT_EQ(editor().bottom, s.bottom);
        EXPECT_EQ(editor().row, s.row);
        EXPECT_EQ(current_row_on_screen(), s.row + 1);
        // The top line's own number is part of its text, which proves that the window was really
        // redrawn and not just the state changed.
        EXPECT_EQ(term_.row(2), "   comment " + std::to_string(s.top));
    }
    // Scrolling down one line at the bottom of the window.
    for (int i = 0; i < 13; ++i)
        line_down();
    line_down();
    EXPECT_EQ(editor().top, 1);
    EXPECT_EQ(editor().current, 14);
    line_up();
    EXPECT_EQ(editor().top, 1);
    EXPECT_EQ(editor().current, 13);
}

TEST_F(Navigation, JumpToLine) {
    listing_of(40);
    struct Case {
        const char* keys;
        // 99 is cut to the last line, 39. The last two rows expect 5 because cancelling leaves the
        // line chosen by the row before them.
        int current;
    } cases[] = {{"20\r", 20}, {"99\r", 39}, {"0\r", 0}, {"x5\r", 5}, {"q", 5}, {"\x1b", 5}};
    for (const Case& c : cases) {
        term_.type(c.keys);
        jump_to_line();
        EXPECT_EQ(editor().current, c.current) << c.keys;
    }
}

TEST_F(Navigation, FortyThreeRowScreen) {
    // The taller terminal must be in place before the metrics are computed, since they are taken
    // from the screen's last row and column.
    FakeTerminal tall(43);
    compute_editor_metrics();
    // The page is 12 less than the screen height: 43 - 12 = 31, as 25 - 12 = 13 on the usual
    // screen.
    EXPECT_EQ(editor_metrics().page, 31);
    EXPECT_EQ(run_state().prompt_row, 41);
    listing_of(40);
    EXPECT_EQ(editor().bottom, 31);
    EXPECT_EQ(tall.row(33), "   comment 31");
}

}  // namespace
}  // namespace tk::test
