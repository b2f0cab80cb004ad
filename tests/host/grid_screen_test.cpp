/*
 * Checks an in-memory character grid through its own accessors, with no terminal behind it. A test
 * paints cells with put_cell, changes the grid with scroll_up or set_rows, then reads back
 * characters and attributes. Rows and columns count from zero, and a window is given as top, left,
 * bottom, right, with both corners included.
 */
#include <gtest/gtest.h>

#include "host/screen/headless_screen.h"

namespace tk::host {
namespace {

TEST(HeadlessScreen, ScrollMovesTheWindowUpAndFillsWithTheAttribute) {
    HeadlessScreen s(80, 25);
    for (int r = 0; r < 25; ++r)
        s.put_cell(r, 0, static_cast<std::uint8_t>('A' + r), 0x1E);
    // Row r starts as 'A' + r, so moving up by one puts 'B' in row 0 and brings 'Y' from row 24 to
    // row 23.
    s.scroll_up(0, 0, 24, 79, 1, 0x07);
    EXPECT_EQ(s.cell(0, 0), (Cell{'B', 0x1E}));
    EXPECT_EQ(s.cell(23, 0), (Cell{'Y', 0x1E}));
    EXPECT_EQ(s.cell(24, 0), (Cell{' ', 0x07}));
    // a window: only its columns move
    s.put_cell(5, 10, 'x', 0x07);
    s.put_cell(6, 10, 'y', 0x07);
    s.put_cell(6, 20, 'z', 0x07);
    s.scroll_up(5, 10, 6, 15, 1, 0x00);
    EXPECT_EQ(s.cell(5, 10).ch, 'y');
    EXPECT_EQ(s.cell(6, 10), (Cell{' ', 0x00}));
    EXPECT_EQ(s.cell(6, 20).ch, 'z');
}

TEST(HeadlessScreen, ZeroLinesClearsTheWindowAndOutsideWritesAreIgnored) {
    HeadlessScreen s(80, 25);
    s.put_cell(3, 3, 'q', 0x4F);
    s.put_cell(25, 0, 'x', 0x07);
    s.put_cell(-1, 0, 'x', 0x07);
    s.put_cell(0, 80, 'x', 0x07);
    // The corner 99, 99 lies outside the 80 by 25 grid, so the window must be cut to fit; a count
    // of 0 blanks it instead of moving it.
    s.scroll_up(0, 0, 99, 99, 0, 0x07);
    for (int r = 0; r < 25; ++r)
        EXPECT_EQ(s.row_text(r), std::string(80, ' '));
    EXPECT_EQ(s.cell(3, 3).attr, 0x07);
}

TEST(HeadlessScreen, RowSwitchKeepsTheTopAndNeedsAnEgaFor43) {
    HeadlessScreen s(80, 25);
    s.put_cell(0, 0, 'T', 0x07);
    EXPECT_TRUE(s.can_show_43());
    EXPECT_TRUE(s.set_rows(43));
    EXPECT_EQ(s.rows(), 43);
    EXPECT_EQ(s.cell(0, 0).ch, 'T');
    EXPECT_EQ(s.cell(42, 79), Cell{});
    EXPECT_TRUE(s.set_rows(25));

    HeadlessScreen no_ega(80, 25, 25);
    EXPECT_FALSE(no_ega.can_show_43());
    EXPECT_FALSE(no_ega.set_rows(43));
    EXPECT_EQ(no_ega.rows(), 25);
}

TEST(HeadlessScreen, KeepsCursorAndShape) {
    HeadlessScreen s;
    s.set_cursor(4, 9);
    // The shape values come back unchanged even though this start value makes the cursor
    // invisible.
    s.set_cursor_shape(0x26, 7);
    EXPECT_EQ(s.cursor_row(), 4);
    EXPECT_EQ(s.cursor_col(), 9);
    EXPECT_EQ(s.cursor_start(), 0x26);
    EXPECT_EQ(s.cursor_end(), 7);
    EXPECT_FALSE(s.cursor_visible());
}

}  // namespace
}  // namespace tk::host
