/*
 * Prints control codes through screen_print and checks what each display style makes of them:
 * cells and cursor on the fake BIOS screen, escape sequences on the fake local console, and the
 * bytes a remote caller gets. A table entry becomes one test, which selects a display, prints the
 * text and compares the result. The selection has to come before the printing, because it decides
 * where the output goes; the test of the state before init_display is the exception.
 */
#include <gtest/gtest.h>

#include <string>

#include "display_fixture.h"

namespace tk::test {
namespace {

using test::PrintTo;  // found for the cases of this file

// Plain style (BIOS screen): what a text leaves on one row and where the cursor ends.
struct PlainCase {
    const char* name;
    std::string text;
    int row;            // the row to look at
    std::string shown;  // its characters
    // Both count from zero, while a position code in the text counts from one.
    int cursor_row, cursor_col;
};

class PlainPrint : public DisplayTest, public ::testing::WithParamInterface<PlainCase> {};

// The cursor is checked in the program's own record and on the fake screen, because the two could
// drift apart. The console output has to stay empty in this style.
TEST_P(PlainPrint, ScreenAndCursor) {
    const PlainCase& c = GetParam();
    select_local(DISP_BIOS | DISP_COLOUR);
    // The text passes through %s so that none of its bytes act as a format. c_str() ends it at the
    // first zero byte, so no case can contain one.
    screen_print("%s", c.text.c_str());
    EXPECT_EQ(pc.text(c.row), c.shown);
    EXPECT_EQ(screen().cur_row, c.cursor_row);
    EXPECT_EQ(screen().cur_col, c.cursor_col);
    EXPECT_EQ(pc.cursor_row(), c.cursor_row);
    EXPECT_EQ(pc.cursor_col(), c.cursor_col);
    EXPECT_EQ(FakeConsole::output, "");
}

// A literal is split after a hex escape when the next character is itself a hex digit, since
// "\x0BB" would be read as one escape. Position codes give row and column from one: 5 and 10 put
// the Z on row 4, column 9. UpDownLeftRight starts at row 2, column 2, goes up to row 1, right to
// column 4 and left to 3, where the X is printed. A position is not held to the screen width:
// column 0x64 gives 99, and a backspace then gives 98.
INSTANTIATE_TEST_SUITE_P(
    Codes, PlainPrint,
    ::testing::Values(
        PlainCase{"Dropped",
                  "A\x01\x02\x03\x04\x05\x0B"
                  "B",
                  0, "AB", 0, 2},
        PlainCase{"CtrlFDropped", "\x06\x01X\x06\x19Y", 0, "XY", 0, 2},
        PlainCase{"CtrlFShown",
                  "\x06"
                  "A\x06\x13",
                  0,
                  "\x06"
                  "A\x06\x13",
                  0, 4},
        // A control that the teletype output acts on acts after ^F as well.
        PlainCase{"CtrlFCarriageReturn", "AB\x06\x0D", 0, "AB\x06", 0, 0},
        PlainCase{"CtrlFAtEnd", "A\x06", 0, "A", 0, 1},
        PlainCase{"CtrlODropped",
                  "\x0F"
                  "0\x0F"
                  "C\x0FV\x0FY"
                  "A",
                  0, "A", 0, 1},
        PlainCase{"CtrlOShown",
                  "\x0F"
                  "B\x0FZ",
                  0,
                  "\x0F"
                  "B\x0FZ",
                  0, 4},
        PlainCase{"CtrlPTwoBytesDropped",
                  "\x10"
                  "BA\x10QW"
                  "A",
                  0, "A", 0, 1},
        PlainCase{"CtrlPTwoBytesShown",
                  "\x10"
                  "BZ",
                  0,
                  "\x10"
                  "BZ",
                  0, 3},
        PlainCase{"CtrlPFourBytesDropped", "\x10K123A", 0, "A", 0, 1},
        PlainCase{"CtrlPThreeBytesDropped", "\x10Y1\x10Z2A", 0, "A", 0, 1},
        PlainCase{"CtrlPShown",
                  "\x10"
                  "A",
                  0,
                  "\x10"
                  "A",
                  0, 2},
        PlainCase{"CtrlPCutShort", "A\x10K12", 0, "A", 0, 1},
        PlainCase{"CtrlXDropped",
                  "\x18"
                  "C\x18N"
                  "A",
                  0, "A", 0, 1},
        PlainCase{"CtrlXShown",
                  "\x18"
                  "A",
                  0,
                  "\x18"
                  "A",
                  0, 2},
        PlainCase{"Repeat", "\x19-\x05", 0, "-----", 0, 5},
        PlainCase{"RepeatCutShort", "A\x19-", 0, "A", 0, 1},
        PlainCase{"AvatarUnknownShown", "\x16\x0E\x16\xFF", 0, "\x16\x0E\x16\xFF", 0, 4},
        PlainCase{"AvatarAtEnd", "AB\x16", 0, "AB", 0, 2},
        PlainCase{"Bell", "A\x07", 0, "A", 0, 1},  // sounded, not shown
        PlainCase{"Backspace", "ABC\x08X", 0, "ABX", 0, 3},
        PlainCase{"BackspaceAtColumn0", "\x08X", 0, "X", 0, 1},
        PlainCase{"BackspacePastTheLastColumn", "\x16\x08\x01\x64\x08", 0, "", 0, 98},
        PlainCase{"CarriageReturn", "ABC\rX", 0, "XBC", 0, 1},
        PlainCase{"Tab", "A\tB", 0, "A       B", 0, 9}, PlainCase{"LineFeed", "A\nB", 1, "B", 1, 1},
        PlainCase{"FormFeed",
                  "AB\x0C"
                  "C",
                  0, "C", 0, 1},
        PlainCase{"Position",
                  "\x16\x08\x05\x0A"
                  "Z",
                  4, "         Z", 4, 10},
        PlainCase{"PositionCutShort", "A\x16\x08\x05", 0, "A", 0, 1},
        PlainCase{"UpDownLeftRight", "\x16\x08\x03\x03\x16\x03\x16\x06\x16\x06\x16\x05X", 1, "   X",
                  1, 4},
        PlainCase{"UpStopsAtRow0", "\x16\x03X", 0, "X", 0, 1},
        PlainCase{"UpKeepsTheColumn", "\x16\x08\x03\x64\x16\x03", 1, "", 1, 99},
        PlainCase{"RightStopsAtLastColumn", "\x16\x08\x01\x50\x16\x06", 0, "", 0, 79},
        PlainCase{"DownStopsAtLastRow", "\x16\x08\x19\x01\x16\x04", 24, "", 24, 0},
        PlainCase{"ClearToEndOfLine", "ABCD\x08\x08\x16\x07X", 0, "ABX", 0, 3}),
    CASE_NAME);

// The colour code in plain style: cur_attr and blink_bit after it.
struct AttrCase {
    const char* name;
    std::uint16_t flags;
    std::string code;
    std::uint8_t cur_attr;
    // Differs from cur_attr under blink, which adds 0x80 to the cell alone: 0x1E is stored as
    // 0x9E.
    std::uint8_t cell_attr;  // attribute of a character printed after it
    bool complaint;          // "Invalid avatar ESC sequence found"
};

class PlainAttribute : public DisplayTest, public ::testing::WithParamInterface<AttrCase> {};

// Finding the X in cell (0, 0) shows that the code before it took up no cell. A complaint goes to
// the console output even when the BIOS or direct routines are selected.
TEST_P(PlainAttribute, SetsCurAttr) {
    const AttrCase& c = GetParam();
    select_local(c.flags);
    screen_print("%sX", c.code.c_str());
    EXPECT_EQ(screen().cur_attr, c.cur_attr);
    EXPECT_EQ(pc.cell(0, 0).ch, 'X');
    EXPECT_EQ(pc.cell(0, 0).attr, c.cell_attr);
    EXPECT_EQ(FakeConsole::output, c.complaint ? "Invalid avatar ESC sequence found\n" : "");
}

constexpr std::uint16_t COLOUR_BIOS = DISP_BIOS | DISP_COLOUR;
// Bit 7 is masked off, so 0x9E gives 0x1E, and 0x80 gives 0, which becomes grey 0x07. Without
// DISP_COLOUR a background turns into reverse video with the bright bit kept: 0x34 gives 0x70 and
// 0x1E gives 0x78, while 0x0F has no background and stays. After the 0x10 escape the attribute is
// expected with bit 7 set: 0x90 gives 0x10, but 0x1E is complained about and still used.
INSTANTIATE_TEST_SUITE_P(
    Codes, PlainAttribute,
    ::testing::Values(AttrCase{"Colour", COLOUR_BIOS, "\x16\x01\x1E", 0x1E, 0x1E, false},
                      AttrCase{"Bit7Dropped", COLOUR_BIOS, "\x16\x01\x9E", 0x1E, 0x1E, false},
                      AttrCase{"ZeroIsGrey", COLOUR_BIOS, "\x16\x01\x80", 0x07, 0x07, false},
                      AttrCase{"MonoBackground", DISP_BIOS, "\x16\x01\x34", 0x70, 0x70, false},
                      AttrCase{"MonoBright", DISP_BIOS, "\x16\x01\x1E", 0x78, 0x78, false},
                      AttrCase{"MonoNoBackground", DISP_BIOS, "\x16\x01\x0F", 0x0F, 0x0F, false},
                      AttrCase{"MonoDirect", DISP_DIRECT, "\x16\x01\x34", 0x70, 0x70, false},
                      AttrCase{"Escape", COLOUR_BIOS, "\x16\x01\x10\x90", 0x10, 0x10, false},
                      AttrCase{"BadEscape", COLOUR_BIOS, "\x16\x01\x10\x1E", 0x1E, 0x1E, true},
                      AttrCase{"Blink", COLOUR_BIOS, "\x16\x01\x1E\x16\x02", 0x1E, 0x9E, false},
                      AttrCase{"ColourEndsBlink", COLOUR_BIOS, "\x16\x02\x16\x01\x1E", 0x1E, 0x1E,
                               false}),
    CASE_NAME);

// ANSI style (local ANSI console): the exact bytes sent.
struct AnsiCase {
    const char* name;
    std::uint16_t flags;
    std::string text;
    std::string bytes;
};

class AnsiPrint : public DisplayTest, public ::testing::WithParamInterface<AnsiCase> {};

// The comparison covers the whole output, so nothing that the selection wrote may be left in it
// when the text is printed.
TEST_P(AnsiPrint, Bytes) {
    const AnsiCase& c = GetParam();
    select_local(c.flags);
    screen_print("%s", c.text.c_str());
    EXPECT_EQ(FakeConsole::output, c.bytes);
}

constexpr std::uint16_t COLOUR_ANSI = DISP_ANSI | DISP_COLOUR;
// ANSI numbers its colours with red and blue swapped against the screen attribute: 0x1E is
// background 1 and foreground 14, sent as 44 (blue), 33 (yellow) and 1 for bright. Without
// DISP_COLOUR a background becomes reverse video, so 0x4F gives 7;47;30. Position numbers go out
// unchanged, since both forms count from one.
INSTANTIATE_TEST_SUITE_P(
    Codes, AnsiPrint,
    ::testing::Values(AnsiCase{"BrightColour", COLOUR_ANSI, "\x16\x01\x1E", "\033[1;44;33m"},
                      AnsiCase{"NormalColour", COLOUR_ANSI, "\x16\x01\x03", "\033[0;40;36m"},
                      AnsiCase{"RedBackground", COLOUR_ANSI, "\x16\x01\x4F", "\033[1;41;37m"},
                      AnsiCase{"MonoBackground", DISP_ANSI, "\x16\x01\x4F", "\033[7;47;30m"},
                      AnsiCase{"MonoNoBackground", DISP_ANSI, "\x16\x01\x0F", "\033[1;40;37m"},
                      AnsiCase{"BlinkSendsNothing", COLOUR_ANSI,
                               "A\x16\x02"
                               "B",
                               "AB"},
                      AnsiCase{"CarriageReturnDropped", COLOUR_ANSI, "A\rB", "AB"},
                      AnsiCase{"Backspace", COLOUR_ANSI, "A\x08", "A\033[1D"},
                      AnsiCase{"CursorMoves", COLOUR_ANSI,
                               "\x16\x03\x16\x04\x16\x05\x16\x06\x16\x07",
                               "\033[1A\033[1B\033[1D\033[1C\033[K"},
                      AnsiCase{"Position", COLOUR_ANSI, "\x16\x08\x05\x0A", "\033[5;10f"},
                      AnsiCase{"ClearScreen", COLOUR_ANSI, "\x0C", "\033[H\033[0;30;36m\033[2J"},
                      AnsiCase{"ControlsPassed", COLOUR_ANSI,
                               "\x07\t\n\x19"
                               "a\x03",
                               "\x07\t\naaa"},
                      AnsiCase{"UnknownShown", COLOUR_ANSI,
                               "\x16\x09\x10"
                               "A",
                               "\x16\x09\x10"
                               "A"}),
    CASE_NAME);

// Locally, and to a caller (where a run of characters is sent in one piece).
TEST_F(DisplayTest, AnsiStyleTracksColumnAndPosition) {
    for (bool remote : {false, true}) {
        SCOPED_TRACE(remote ? "remote" : "local");
        if (remote)
            select_remote(DISP_ANSI);
        else
            select_local(DISP_ANSI);
        screen_print("%s", "\x16\x08\x05\x0A");
        EXPECT_EQ(screen().cur_row, 4);
        EXPECT_EQ(screen().cur_col, 9);
        // From column 9, the 71 x's fill row 4 and wrap to row 5, column 0. The bell moves
        // nothing. Then 80 of the y's fill row 5, and the last one stands on row 6 and leaves the
        // cursor at column 1.
        screen_print("%s", (std::string(71, 'x') + "\x07" + std::string(81, 'y')).c_str());
        EXPECT_EQ(screen().cur_row, 6);
        EXPECT_EQ(screen().cur_col, 1);
    }
}

TEST_F(DisplayTest, RemoteAnsiSendsColourToCaller) {
    select_remote(DISP_ANSI | DISP_COLOUR);
    screen_print("%sA", "\x16\x01\x1E");
    EXPECT_EQ(FakeRemote::sent, "\033[1;44;33mA");
}

TEST_F(DisplayTest, RemoteAvatarTracksOnlyCursorCommands) {
    select_remote(DISP_AVATAR | DISP_COLOUR);
    screen_print("%s",
                 "\x16\x01\x1E\x16\x08\x03\x05"
                 "ABC\r");
    // The colour code changes cur_attr without adding anything to the characters sent or to the
    // recorded moves.
    EXPECT_EQ(screen().cur_attr, 0x1E);
    EXPECT_EQ(FakeRemote::sent, "ABC");
    // The position code goes out as an AVATAR move; the carriage return goes back to
    // column 0 of the row it set.
    EXPECT_EQ(FakeRemote::avatar, std::string("\x16\x08\x03\x05\x16\x08\x03\x01", 8));
}

TEST(ScreenPrint, BeforeInitDisplayTheTextGoesToStandardOutputAsItIs) {
    // Every test starts with the display as the program has it before init_display.
    ::testing::internal::CaptureStdout();
    // The colour code passes through untouched, while %d is still formatted.
    screen_print("%s%d\n", "\x16\x01\x1E", 7);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "\x16\x01\x1E"
              "7\n");
}

TEST_F(DisplayTest, FormattingIsLimitedTo511Characters) {
    select_local(DISP_ANSI);
    // The formatted text would have 601 characters; the cut loses the last 89 x's and the digit.
    screen_print("%s%d", std::string(600, 'x').c_str(), 1);
    EXPECT_EQ(FakeConsole::output, std::string(511, 'x'));
}

}  // namespace
}  // namespace tk::test
