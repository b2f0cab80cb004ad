/*
 * Checks the display routines that select_display() installs: BIOS, direct video, ANSI console and
 * AVATAR to a caller. A typical test selects one set, drives it through display() and looks at the
 * cells and at two positions that can differ: the tracked one in screen() and the hardware cursor
 * of the fake screen pc. Rules that hold for both BIOS and direct video run as parameterised
 * tests; where the two differ, tests of their own pin the difference. The fake devices are new for
 * every test, and start() gives a second clean start within one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display_fixture.h"
#include "term/routines.h"

namespace tk::test {
namespace {

// The rules the BIOS and direct-video routines share, run on both.
class LocalRoutines : public DisplayTest, public ::testing::WithParamInterface<std::uint16_t> {
  protected:
    void SetUp() override {
        DisplayTest::SetUp();
        select_local(GetParam());
    }
    // The loop variable is unsigned so that a byte from 0x80 up cannot reach put_char() as a
    // negative number.
    void put(const std::string& text) {
        for (unsigned char ch : text)
            display().put_char(ch);
    }
};

TEST_P(LocalRoutines, TabMovesToNextMultipleOf8WithinTheRow) {
    // From 75 the next multiple of 8 would be 80, off the row, so the cursor stops at 79, and from
    // 79 it stays there.
    const struct { int from, to; } cases[] = {{0, 8}, {8, 16}, {7, 8}, {75, 79}, {79, 79}};
    for (const auto& c : cases) {
        display().move_to(3, c.from);
        display().put_char('\t');
        EXPECT_EQ(screen().cur_col, c.to) << "from " << c.from;
        EXPECT_EQ(screen().cur_row, 3);
        EXPECT_EQ(pc.cursor_col(), c.to) << "hardware cursor from " << c.from;
    }
}

TEST_P(LocalRoutines, TeletypeControlsActAndLeaveNoMark) {
    display().move_to(4, 10);
    put("ab\x07");
    EXPECT_EQ(pc.bells, 1);
    EXPECT_EQ(pc.text(4), std::string(10, ' ') + "ab");  // no bullet for the bell
    EXPECT_EQ(screen().cur_col, 12);
    put("\x08X");  // backspace: back one, then X over b
    EXPECT_EQ(pc.text(4), std::string(10, ' ') + "aX");
    put("\rY");  // carriage return: column 0 of the row
    EXPECT_EQ(pc.text(4), "Y" + std::string(9, ' ') + "aX");
    EXPECT_EQ(screen().cur_row, 4);
    EXPECT_EQ(screen().cur_col, 1);
    display().move_to(6, 0);
    put("\x08");  // not before column 0
    EXPECT_EQ(screen().cur_col, 0);
    EXPECT_EQ(pc.bells, 1);
}

TEST_P(LocalRoutines, CharacterInLastColumnWraps) {
    screen().cur_attr = 0x1E;
    screen().blink_bit = 0x80;
    display().move_to(3, 79);
    display().put_char('A');
    EXPECT_EQ(pc.cell(3, 79), (host::Cell{'A', 0x9E}));
    EXPECT_EQ(screen().cur_row, 4);
    EXPECT_EQ(screen().cur_col, 0);
}

TEST_P(LocalRoutines, LastRowScrolls) {
    display().move_to(0, 0);
    put("top");
    display().move_to(1, 0);
    put("second");
    // The line feed also returns to column 0, from 5. Each tail scrolls once: the first moves
    // "top" out and "second" to row 0, the next moves "second" out and carries the 0x01 glyph from
    // row 24 up to row 23.
    for (const char* tail : {"\n", "\x01"}) {  // a line feed, a character in the last cell
        display().move_to(24, tail[0] == '\n' ? 5 : 79);
        put(tail);
        EXPECT_EQ(screen().cur_row, 24);
        EXPECT_EQ(screen().cur_col, 0);
        EXPECT_EQ(pc.cell(24, 0), (host::Cell{' ', 0x07}));
    }
    EXPECT_EQ(pc.text(0), "");  // "top" and then "second" scrolled away
    EXPECT_EQ(pc.text(23), std::string(79, ' ') + "\x01");
}

TEST_P(LocalRoutines, ClearScreenUsesGreyAndHomesTheCursor) {
    screen().cur_attr = 0x4F;
    display().move_to(10, 10);
    put("xyz");
    display().clear_screen();
    EXPECT_EQ(pc.cell(10, 10), (host::Cell{' ', 0x07}));
    EXPECT_EQ(pc.cell(24, 79), (host::Cell{' ', 0x07}));
    EXPECT_EQ(screen().cur_row, 0);
    EXPECT_EQ(screen().cur_col, 0);
    EXPECT_EQ(pc.cursor_row(), 0);
    EXPECT_EQ(pc.cursor_col(), 0);
}

TEST_P(LocalRoutines, MoveClearEolClearsFromTheColumnOn) {
    const bool bios = GetParam() == DISP_BIOS;
    display().move_to(5, 0);
    put("abcdef");
    display().move_clear_eol(5, 3);
    EXPECT_EQ(pc.text(5), "abc");
    EXPECT_EQ(pc.cell(5, 2).attr, 0x0F);
    // The two sets differ here: BIOS leaves attribute 0x00 in the cleared cells, direct video
    // 0x07.
    EXPECT_EQ(pc.cell(5, 3).attr, bios ? 0x00 : 0x07);
    EXPECT_EQ(pc.cell(5, 79).attr, bios ? 0x00 : 0x07);
    EXPECT_EQ(screen().cur_row, 5);
    EXPECT_EQ(screen().cur_col, 3);
}

INSTANTIATE_TEST_SUITE_P(BiosAndDirect, LocalRoutines, ::testing::Values(DISP_BIOS, DISP_DIRECT),
                         [](const auto& info) {
                             return std::string(info.param == DISP_BIOS ? "Bios" : "Direct");
                         });

TEST_F(DisplayTest, BiosMovesTheCursorWithEveryCharacterDirectVideoDoesNot) {
    select_local(DISP_BIOS);
    display().move_to(2, 2);
    display().put_char('A');
    EXPECT_EQ(pc.cursor_col(), 3);

    select_local(DISP_DIRECT);
    display().move_to(2, 2);
    // move_to() has put the hardware cursor in column 2; from here on only the tracked position
    // advances, so the move count and column 2 must stand.
    int moves = pc.cursor_moves;
    display().put_char('A');
    display().put_string("BC");
    display().move_clear_eol(4, 4);
    EXPECT_EQ(pc.cursor_moves, moves);
    EXPECT_EQ(pc.cursor_col(), 2);
    EXPECT_EQ(pc.text(2), "  ABC");
}

// The BIOS put_string writes a run of glyphs with one cursor move: cells, bells and both
// cursors end as they do when each byte goes through put_char.
TEST_F(DisplayTest, BiosStringEndsAsItsBytesOneByOne) {
    // The literal of the controls case is split because a hex escape takes every hex digit that
    // follows: without the split, "cd" would become part of the bell's escape. The scrolling case
    // fills columns 70 to 79 of the last row with its digits, so the wrap scrolls once and the
    // line feed again.
    struct Case {
        const char* name;
        int row, col;
        std::string text;
    } cases[] = {
        {"plain", 3, 5, "Filename  Length"},
        {"wraps at the last column", 4, 76, "ABCDEFGH"},
        {"scrolls on the last row", 24, 70, "0123456789abcdefghij\nnext"},
        {"controls between glyphs", 6, 0,
         "ab\x07"
         "cd\x08"
         "X\ty\rZ\n\x07"},
        {"ends with a bell", 7, 3, "xyz\x07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> rows[2];
        int cursor[2][4] = {}, bells[2] = {};
        // Way 0 sends the bytes through put_char() and gives the expected result; way 1 uses
        // put_string(). Each begins with a full restart, so nothing of the first run is left for
        // the second.
        for (int way = 0; way < 2; ++way) {
            start(25, 80);
            select_local(DISP_BIOS);
            // Each row gets its own letter in every third column, so a missing or extra scroll, or
            // a cell changed outside the text, shows in the comparison.
            for (int r = 0; r < 25; ++r)
                for (int col = 0; col < 80; col += 3)
                    pc.put_cell(r, col, static_cast<std::uint8_t>('a' + r), 0x1E);
            screen().cur_attr = 0x0C;
            display().move_to(c.row, c.col);
            if (way == 0)
                for (unsigned char ch : c.text)
                    display().put_char(ch);
            else
                display().put_string(c.text.c_str());
            for (int r = 0; r < 25; ++r) {
                std::string row;
                for (int col = 0; col < 80; ++col)
                    row += {static_cast<char>(pc.cell(r, col).ch),
                            static_cast<char>(pc.cell(r, col).attr)};
                rows[way].push_back(row);
            }
            cursor[way][0] = pc.cursor_row();
            cursor[way][1] = pc.cursor_col();
            cursor[way][2] = screen().cur_row;
            cursor[way][3] = screen().cur_col;
            bells[way] = pc.bells;
        }
        EXPECT_EQ(rows[1], rows[0]);
        EXPECT_EQ(std::vector<int>(cursor[1], cursor[1] + 4),
                  std::vector<int>(cursor[0], cursor[0] + 4));
        EXPECT_EQ(bells[1], bells[0]);
    }
}

TEST_F(DisplayTest, DirectStringRunsOnIntoTheNextRow) {
    select_local(DISP_DIRECT);
    display().move_to(0, 78);
    // The line feed is no command here but a glyph in column 0 of row 1. Afterwards the tracked
    // position is column 0 of that row, not the column after D.
    display().put_string("AB\nD");
    EXPECT_EQ(pc.text(0), std::string(78, ' ') + "AB");
    EXPECT_EQ(pc.text(1), "\nD");  // stored as it is
    EXPECT_EQ(screen().cur_row, 1);
    EXPECT_EQ(screen().cur_col, 0);
}

TEST_F(DisplayTest, DirectVideoLimitsPositionsToTheScreen) {
    select_local(DISP_DIRECT);
    // The tracked position keeps 30, 100 as given; the limit applies where the position is used,
    // so both the hardware cursor and Z go to 24, 79.
    display().move_to(30, 100);
    EXPECT_EQ(screen().cur_row, 30);
    EXPECT_EQ(screen().cur_col, 100);
    EXPECT_EQ(pc.cursor_row(), 24);
    EXPECT_EQ(pc.cursor_col(), 79);
    display().put_char('Z');  // in the last cell: the screen scrolls
    EXPECT_EQ(pc.cell(23, 79).ch, 'Z');
    display().move_clear_eol(23, 80);  // past the last column: nothing cleared
    EXPECT_EQ(pc.cell(23, 79).ch, 'Z');
}

TEST_F(DisplayTest, ConsoleRoutinesWriteTheBytes) {
    select_local(DISP_ANSI);
    display().put_string("ab\n");
    display().put_char(0x07);
    display().move_to(2, 3);
    display().move_clear_eol(4, 5);
    display().clear_screen();
    EXPECT_EQ(FakeConsole::output, "ab\n\x07\033[3;4H\033[5;6H\033[K\033[H\033[0;30;36m\033[2J");
    EXPECT_EQ(screen().cur_row, 0);
    EXPECT_EQ(screen().cur_col, 0);
}

TEST_F(DisplayTest, AvatarRoutinesSendToTheCallerOnly) {
    select_remote(DISP_AVATAR);
    display().move_to(2, 3);
    EXPECT_EQ(screen().cur_row, 2);
    EXPECT_EQ(screen().cur_col, 3);
    display().move_clear_eol(4, 5);
    display().clear_screen();
    // Positions count from 0 in the program and from 1 in the AVATAR codes, so 2, 3 goes out as
    // the bytes 3 and 4. The codes use send_string, which is why sent stays empty.
    EXPECT_EQ(FakeRemote::avatar, std::string("\x16\x08\x03\x04\x16\x08\x05\x06\x16\x07\x0C", 11));
    EXPECT_EQ(FakeRemote::sent, "");
    EXPECT_EQ(screen().cur_row, 0);
}

TEST_F(DisplayTest, CursorShowAndHideToggleBit5OfTheStartLine) {
    pc.set_cursor_shape(0x0B, 0x0D);
    cursor_hide();
    EXPECT_EQ(pc.cursor_start(), 0x2B);
    EXPECT_EQ(pc.cursor_end(), 0x0D);
    // A second hide must leave the start line at 0x2B (0x0B plus 0x20): the bit is set, not
    // flipped.
    cursor_hide();
    EXPECT_EQ(pc.cursor_start(), 0x2B);
    cursor_show();
    EXPECT_EQ(pc.cursor_start(), 0x0B);
}

}  // namespace
}  // namespace tk::test
