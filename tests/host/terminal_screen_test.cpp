/*
 * Checks the exact bytes a character grid sends to an ANSI terminal. A test draws into the grid,
 * flushes, and searches or compares the string that the screen appends its output to. The first
 * flush clears the terminal and draws the visible cells, so tests about a later change flush once
 * beforehand. Later flushes send the difference from what the terminal already shows, and after
 * leave further writes come out as plain lines.
 */
#include "host/screen/terminal_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace tk::host {
namespace {

void write_text(PcScreen& s, int row, int col, std::string_view text, std::uint8_t attr) {
    for (char c : text)
        s.put_cell(row, col++, static_cast<std::uint8_t>(c), attr);
}

class TerminalScreenTest : public ::testing::Test {
  protected:
    std::string out;
    // The screen keeps a pointer to out, so out is declared first: members are destroyed in
    // reverse order and the string outlives the screen.
    TerminalScreen screen{80, 25, &out};

    // Output of the next flush only.
    std::string flushed() {
        out.clear();
        screen.flush();
        return out;
    }
};

TEST_F(TerminalScreenTest, FirstFlushDrawsEveryCellThenNothingUnchangedIsResent) {
    std::string first = flushed();
    EXPECT_EQ(first.rfind("\033[0m\033[2J", 0), 0u);
    EXPECT_EQ(std::count(first.begin(), first.end(), ' '), 80 * 25);
    EXPECT_EQ(flushed(), "");

    write_text(screen, 3, 10, "Hello", 0x07);
    write_text(screen, 3, 10, "He", 0x07);  // rewritten unchanged
    std::string update = flushed();
    EXPECT_NE(update.find("\033[4;11H"), std::string::npos);
    EXPECT_NE(update.find("Hello"), std::string::npos);
    // Seven bytes of position, about ten of colour and five of text fit under 40; resending the
    // row would take at least 80.
    EXPECT_LT(update.size(), 40u);
    EXPECT_EQ(flushed(), "");
}

TEST_F(TerminalScreenTest, SendsOnlyTheChangedCellsOfARedrawnScreen) {
    for (int r = 0; r < 25; ++r)
        write_text(screen, r, 0, std::string(80, 'x'), 0x1F);
    flushed();
    // the whole screen drawn again, one row different
    for (int r = 0; r < 25; ++r)
        write_text(screen, r, 0, std::string(80, r == 12 ? 'y' : 'x'), 0x1F);
    std::string update = flushed();
    EXPECT_EQ(std::count(update.begin(), update.end(), 'y'), 80);
    EXPECT_EQ(std::count(update.begin(), update.end(), 'x'), 0);
}

TEST_F(TerminalScreenTest, Cp437GlyphsGoOutAsUtf8) {
    flushed();
    screen.put_cell(0, 0, 0xC9, 0x07);  // box corner
    screen.put_cell(0, 1, 0x82, 0x07);  // e acute
    screen.put_cell(0, 2, 0x10, 0x07);  // right-pointing triangle
    screen.put_cell(0, 3, 0x00, 0x07);  // NUL shows blank
    std::string update = flushed();
    EXPECT_NE(update.find("\xe2\x95\x94\xc3\xa9\xe2\x96\xba "), std::string::npos) << update;
}

TEST_F(TerminalScreenTest, BellReachesTheTerminalAfterTheCellsAndOnlyOnce) {
    flushed();
    write_text(screen, 2, 0, "Error", 0x4F);
    screen.bell();
    const std::string update = flushed();
    // A missing bell gives npos, which would pass this comparison, so the count below is needed as
    // well.
    EXPECT_GT(update.find('\a'), update.find("Error")) << update;
    EXPECT_EQ(std::count(update.begin(), update.end(), '\a'), 1);
    EXPECT_EQ(screen.cell(2, 5).ch, ' ');  // the bell leaves no cell behind
    EXPECT_EQ(flushed(), "");
}

TEST_F(TerminalScreenTest, LeavingPutsLaterTextOnLinesBelowThePicture) {
    write_text(screen, 0, 0, "title", 0x0F);
    write_text(screen, 5, 3, "last row of the picture", 0x07);
    // The cursor sits above the last drawn row, 5, yet leave goes by the picture: the next row has
    // index 6, sent as 7 because terminal positions start at 1.
    screen.set_cursor(1, 0);
    flushed();
    out.clear();
    screen.leave();
    EXPECT_EQ(out, "\033[0m\033[7;1H");  // the start of the row below, cursor still shown
    // What is written afterwards, wherever the grid puts it, comes as lines of text.
    out.clear();
    write_text(screen, 1, 0, "TARN-KEL: exit(3)", 0x07);
    screen.set_cursor(2, 0);
    // Text written since the first leave comes out without position or colour; neither the title
    // nor an empty line for row 0 appears.
    screen.leave();
    EXPECT_EQ(out, "TARN-KEL: exit(3)\n");

    // A picture down to the window's last row moves up a row to make room.
    std::string full;
    TerminalScreen filled(80, 25, &full);
    write_text(filled, 24, 0, "help", 0x07);
    filled.flush();
    full.clear();
    filled.leave();
    EXPECT_EQ(full, "\033[0m\033[25;1H\r\n");

    // A wide, tall terminal's grid goes on as a stream of its own size.
    std::string wide_out;
    TerminalScreen wide(132, 43, &wide_out);
    wide.flush();
    wide.leave();
    wide_out.clear();
    write_text(wide, 40, 100, "row 40, column 100", 0x07);
    wide.leave();
    EXPECT_EQ(wide_out, std::string(100, ' ') + "row 40, column 100\n");
}

// The low three bits pick the colour, bit 3 makes it bright, bits 4 to 6 are the background and
// bit 7 blinks. The PC order swaps red and blue against ANSI: 0x4E has background 4, sent as 41,
// and bright foreground 6, sent as 93. The leading 0 resets, so blink does not carry over.
TEST(SgrForAttribute, PcColoursMapToAnsiWithBrightAndBlink) {
    struct {
        std::uint8_t attr;
        const char* sgr;
    } cases[] = {
        {0x07, "\033[0;37;40m"},    // grey on black
        {0x1F, "\033[0;97;44m"},    // bright white on blue
        {0x4E, "\033[0;93;41m"},    // yellow on red
        {0x03, "\033[0;36;40m"},    // cyan
        {0x06, "\033[0;33;40m"},    // brown
        {0x8C, "\033[0;5;91;40m"},  // blinking light red
        {0x70, "\033[0;30;47m"},    // black on grey
    };
    for (const auto& c : cases)
        EXPECT_EQ(sgr_for_attribute(c.attr), c.sgr);
}

TEST_F(TerminalScreenTest, AttributeChangesSendSgrOnlyWhenTheAttributeChanges) {
    flushed();
    write_text(screen, 0, 0, "ab", 0x8C);
    write_text(screen, 0, 2, "cd", 0x07);
    std::string update = flushed();
    // The second run needs no position of its own, since after ab the terminal's cursor already
    // stands at column 2.
    EXPECT_NE(update.find("\033[0;5;91;40mab\033[0;37;40mcd"), std::string::npos) << update;
}

TEST_F(TerminalScreenTest, CursorPlaceAndVisibilityFollowTheGrid) {
    flushed();
    screen.set_cursor(5, 7);
    EXPECT_EQ(flushed(), "\033[6;8H");
    // Bit 0x20 in the first argument hides the cursor; its place is not sent again because it has
    // not changed.
    screen.set_cursor_shape(0x20 | 6, 7);
    EXPECT_EQ(flushed(), "\033[?25l");
    screen.set_cursor_shape(6, 7);
    EXPECT_EQ(flushed(), "\033[?25h");
}

TEST(TerminalScreen, SmallerTerminalGetsAnEightyByTwentyFiveGridShownInPart) {
    std::string out;
    TerminalScreen screen(60, 20, &out);
    EXPECT_EQ(screen.cols(), 80);
    EXPECT_EQ(screen.rows(), 25);
    EXPECT_FALSE(screen.can_show_43());
    screen.put_cell(24, 79, 'Z', 0x07);
    screen.put_cell(19, 59, 'A', 0x07);
    screen.flush();
    EXPECT_EQ(out.find('Z'), std::string::npos);
    EXPECT_NE(out.find("A"), std::string::npos);
    // The window shows 1200 of the grid's 2000 cells, and A takes the last visible one, leaving
    // 1199 blanks.
    EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 60 * 20 - 1);
    EXPECT_EQ(screen.cell(24, 79).ch, 'Z');  // kept in the grid
}

TEST_F(TerminalScreenTest, ResizedTerminalIsDrawnAnewAsFarAsItReaches) {
    flushed();
    screen.resize_terminal(40, 10);
    std::string update = flushed();
    EXPECT_EQ(update.rfind("\033[0m\033[2J", 0), 0u);
    EXPECT_EQ(std::count(update.begin(), update.end(), ' '), 40 * 10);
    // Cells beyond the 40 by 10 window must not stay pending, or this flush would send something.
    EXPECT_EQ(flushed(), "");
}

TEST(TerminalScreen, RowsAsMeasuredAnd43OnlyWithRoomForThem) {
    std::string out;
    TerminalScreen tall(132, 50, &out);
    EXPECT_EQ(tall.cols(), 132);
    EXPECT_EQ(tall.rows(), 50);
    EXPECT_TRUE(tall.set_rows(43));
    EXPECT_EQ(tall.rows(), 43);
    EXPECT_TRUE(tall.set_rows(25));

    TerminalScreen small(80, 30, &out);
    EXPECT_FALSE(small.can_show_43());
    EXPECT_FALSE(small.set_rows(43));
    EXPECT_EQ(small.rows(), 30);
}

}  // namespace
}  // namespace tk::host
