/*
 * Checks how the display is set up: what init_display measures and installs, which routines
 * select_display puts into the slots for a set of flags, and how row counts, windows and line
 * modes change the layout. A line mode has to be stored between start and the selection, because
 * the selection applies it. The results are read from the shared screen(), display() and
 * exit_hooks() records and from the fake devices.
 */
#include <gtest/gtest.h>

#include <string>

#include "display_fixture.h"
#include "runtime/exit_hooks.h"
#include "term/routines.h"

namespace tk::test {
namespace {

using test::PrintTo;  // found for the cases of this file

// Heights below 43, zero included, get the 25-row layout. The layout can also be shorter than a
// taller screen: 44 rows give last_row 42 and 51 rows give 49, while 45 and 60 are used in full.
TEST_F(DisplayTest, InitMeasuresTheScreen) {
    const struct {
        int rows, cols;
        int last_row;
    } cases[] = {{25, 80, 24},  {28, 80, 24}, {1, 80, 24},  {0, 80, 24},
                 {42, 132, 24}, {43, 80, 42}, {44, 80, 42}, {45, 80, 44},
                 {50, 80, 49},  {51, 80, 49}, {60, 100, 59}};
    for (const auto& c : cases) {
        start(c.rows, c.cols);
        EXPECT_EQ(screen().last_row, c.last_row) << c.rows << " rows";
        EXPECT_EQ(screen().start_rows, c.last_row) << c.rows << " rows";
        EXPECT_EQ(screen().last_col, c.cols - 1);
    }
    EXPECT_EQ(screen().cur_attr, 0x0F);
    EXPECT_EQ(screen().active_flags, DISP_BIOS);
    EXPECT_EQ(display().put_char, &bios::put_char);
    EXPECT_EQ(display().get_key, &bios::get_key);
    EXPECT_EQ(exit_hooks().cursor_on, &cursor_show);
    EXPECT_EQ(exit_hooks().restore_line_count, &restore_line_mode);
}

// The window can shorten the layout but not lengthen it: a window of 24 on a 25-row screen gives
// last_row 23, one of 30 leaves 24, and 0 sets no limit. full_last_row ignores the window but
// follows a line mode, as 42 does on the 50-row screen; start_rows keeps the measured size through
// both.
TEST_F(DisplayTest, LocalScreenIsLaidOutOnTheRowsOfItsWindow) {
    const struct {
        int rows, window;
        std::uint8_t line_mode;
        int last_row, full_last_row;
    } cases[] = {{25, 24, 0, 23, 24},  {25, 30, 0, 24, 24}, {25, 0, 0, 24, 24},
                 {25, 12, 0, 11, 24},  {50, 45, 0, 44, 49}, {50, 30, 42, 24, 42},
                 {50, 50, 42, 42, 42}, {25, 24, 24, 23, 24}};
    for (const auto& c : cases) {
        start(c.rows, 80);
        pc.window = c.window;
        // The window is set after start, so init_display runs again with it in place.
        init_display(FakeConsole::devices(pc));
        screen().line_mode = c.line_mode;
        select_local(DISP_BIOS);
        EXPECT_EQ(screen().last_row, c.last_row) << c.rows << " rows, window " << c.window;
        EXPECT_EQ(screen().full_last_row, c.full_last_row)
            << c.rows << " rows, window " << c.window;
        EXPECT_EQ(screen().start_rows, c.rows == 25 ? 24 : 49);
    }
}

// follow_window_size returns true when it changed last_row. Its argument is the lowest last_row
// allowed, not a count: a window of 8 rows would end at row 7, and 12 is used instead.
TEST_F(DisplayTest, WindowResizeIsFollowedLocallyWithinTheFullSizeAndTheFewestRows) {
    pc.window = 24;
    init_display(FakeConsole::devices(pc));
    select_local(DISP_BIOS);
    EXPECT_FALSE(follow_window_size(12));
    pc.window = 30;
    EXPECT_TRUE(follow_window_size(12));
    EXPECT_EQ(screen().last_row, 24);  // no more than the 25-row layout
    pc.window = 8;
    EXPECT_TRUE(follow_window_size(12));
    EXPECT_EQ(screen().last_row, 12);  // never fewer than asked for

    select_remote(DISP_ANSI);  // a caller's screen is 80 x 25 whatever the local window
    pc.window = 10;
    EXPECT_FALSE(follow_window_size(12));
    EXPECT_EQ(screen().last_row, 24);
}

TEST_F(DisplayTest, InitReportsAColourAdapter) {
    start(25, 80, true);
    EXPECT_EQ(screen().adapter_flags, DISP_BIOS | DISP_COLOUR);
    start(25, 80, false);
    EXPECT_EQ(screen().adapter_flags, 0);
}

struct Selection {
    const char* name;
    std::uint16_t local_flags;
    void (*put_char)(int);
    void (*move_to)(int, int);
    bool ansi_checked;
};

class SelectLocal : public DisplayTest, public ::testing::WithParamInterface<Selection> {};

// The flags are applied in the order ANSI, BIOS, direct, each replacing the routines set before
// it, so ANSI with BIOS ends in the BIOS routines although the ANSI check has run. With no flags
// the BIOS routines from init_display stay. The key is there to answer the question that a failed
// check asks.
TEST_P(SelectLocal, LaterBitsWin) {
    const Selection& c = GetParam();
    FakeConsole::keys = {'y'};
    EXPECT_TRUE(select_display(0, c.local_flags));
    EXPECT_EQ(screen().active_flags, c.local_flags);
    EXPECT_EQ(display().put_char, c.put_char);
    EXPECT_EQ(display().move_to, c.move_to);
    EXPECT_EQ(display().get_key, &bios::get_key);
    EXPECT_EQ(display().key_ready, &bios::key_ready);
    EXPECT_EQ(FakeConsole::output.starts_with("\033[13;73H"), c.ansi_checked);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, SelectLocal,
    ::testing::Values(
        Selection{"None", 0, bios::put_char, bios::move_to, false},
        Selection{"Bios", DISP_BIOS | DISP_COLOUR, bios::put_char, bios::move_to, false},
        Selection{"Direct", DISP_DIRECT, direct::put_char, direct::move_to, false},
        Selection{"Ansi", DISP_ANSI, console::put_char, ansi::move_to, true},
        Selection{"BiosAndDirect", DISP_BIOS | DISP_DIRECT, direct::put_char, direct::move_to,
                  false},
        Selection{"AllThree", DISP_ANSI | DISP_BIOS | DISP_DIRECT, direct::put_char,
                  direct::move_to, true},
        Selection{"AnsiAndBios", DISP_ANSI | DISP_BIOS, bios::put_char, bios::move_to, true}),
    CASE_NAME);

// A passing check prints nothing beyond its position sequence and needs no key.
TEST_F(DisplayTest, AnsiCheckPassesWhenTheConsoleAnswers) {
    EXPECT_TRUE(select_display(0, DISP_ANSI));
    EXPECT_EQ(FakeConsole::output, "\033[13;73H");
    EXPECT_EQ(pc.cursor_row(), 1);  // through the BIOS move_to still in the slot
    EXPECT_EQ(pc.cursor_col(), 1);
}

TEST_F(DisplayTest, AnsiCheckAsksWhenTheConsoleIsSilent) {
    FakeConsole::answers_ansi = false;
    FakeConsole::keys = {'Y'};
    EXPECT_TRUE(select_display(0, DISP_ANSI));
    EXPECT_EQ(FakeConsole::output, "\033[13;73H\n ANSI.SYS isn't loaded! Continue anyway? ");
    EXPECT_EQ(display().put_char, &console::put_char);
}

// False is how the caller learns of the refusal, so the result has to be tested when DISP_ANSI is
// asked for.
TEST_F(DisplayTest, AnsiCheckFailsUnlessTheAnswerIsYes) {
    FakeConsole::answers_ansi = false;
    FakeConsole::keys = {'n'};
    EXPECT_FALSE(select_display(0, DISP_ANSI));
}

struct LineModeCase {
    const char* name;
    int rows;  // measured at start
    bool ega;
    std::uint16_t flags;
    // The last row asked for, not a count: 42 means 43 rows, 24 means 25, and 0 leaves the screen
    // as it is.
    std::uint8_t line_mode;
    int last_row;
    int shown_rows;  // rows of the screen afterwards
    bool switched;   // the screen changed its row count
};

class LineMode : public DisplayTest, public ::testing::WithParamInterface<LineModeCase> {};

TEST_P(LineMode, AppliedToLocalScreens) {
    const LineModeCase& c = GetParam();
    start(c.rows, 80, true, c.ega);
    screen().line_mode = c.line_mode;
    FakeConsole::keys = {'y'};
    if (c.flags & DISP_REMOTE)
        select_remote(c.flags);
    else
        EXPECT_TRUE(select_display(0, c.flags));
    EXPECT_EQ(screen().last_row, c.last_row);
    EXPECT_EQ(pc.rows(), c.shown_rows);
    EXPECT_EQ(pc.row_switches > 0, c.switched);

    // restore_line_mode goes back to the rows measured at the start. The count taken just before
    // it shows that nothing is switched back when the selection had switched nothing.
    int switches = pc.row_switches;
    restore_line_mode();
    EXPECT_EQ(pc.rows(), c.rows);
    if (!c.switched && c.ega) {
        EXPECT_EQ(pc.row_switches, switches) << "nothing to restore";
    }
}

// A switch needs an EGA, a local BIOS or direct display, and a row count that differs from the
// present one. In NotRemote the caller's layout ends at row 24 while the local screen keeps its 43
// rows.
INSTANTIATE_TEST_SUITE_P(
    Modes, LineMode,
    ::testing::Values(LineModeCase{"To43", 25, true, DISP_BIOS, 42, 42, 43, true},
                      LineModeCase{"To43Direct", 25, true, DISP_DIRECT, 42, 42, 43, true},
                      LineModeCase{"To43WithoutEga", 25, false, DISP_BIOS, 42, 24, 25, false},
                      LineModeCase{"To25", 43, true, DISP_BIOS, 24, 24, 25, true},
                      LineModeCase{"AlreadyThere", 43, true, DISP_BIOS, 42, 42, 43, false},
                      LineModeCase{"NoneAsked", 43, true, DISP_BIOS, 0, 42, 43, false},
                      LineModeCase{"NotForAnsi", 25, true, DISP_ANSI, 42, 24, 25, false},
                      LineModeCase{"NotRemote", 43, true, DISP_REMOTE, 42, 24, 43, false}),
    CASE_NAME);

TEST_F(DisplayTest, LinesSwitchSetsTheCursorShape) {
    set_lines_43();
    EXPECT_EQ(pc.cursor_start(), 6);
    EXPECT_EQ(pc.cursor_end(), 0);
    set_lines_25();
    EXPECT_EQ(pc.cursor_start(), 11);
    EXPECT_EQ(pc.cursor_end(), 13);
    EXPECT_EQ(screen().last_row, 42);  // the caller sets it after set_lines_25
}

// Starting at 43 by 132 shows that the remote size is set and not carried over from the local
// screen.
TEST_F(DisplayTest, RemoteIs80By25WithTheLinkRoutines) {
    start(43, 132);
    select_remote(DISP_ANSI | DISP_WATCHDOG);
    EXPECT_EQ(screen().last_col, 79);
    EXPECT_EQ(screen().last_row, 24);
    EXPECT_EQ(screen().active_flags, DISP_REMOTE | DISP_ANSI | DISP_WATCHDOG);
    EXPECT_EQ(display().put_char, remote_routines().put_char);
    EXPECT_EQ(display().get_key, remote_routines().get_key);
    EXPECT_EQ(display().move_to, &ansi::move_to);
    EXPECT_EQ(FakeRemote::watchdog_calls, 1);

    select_remote(0);  // neither ANSI nor AVATAR: ANSI cursor routines, no watchdog
    EXPECT_EQ(display().move_to, &ansi::move_to);
    EXPECT_EQ(FakeRemote::watchdog_calls, 1);
    select_remote(DISP_AVATAR);
    EXPECT_EQ(display().move_to, &avatar::move_to);
    EXPECT_EQ(display().clear_screen, &avatar::clear_screen);
}

// With no link to carry the remote display, the second argument decides, and DISP_REMOTE is absent
// from active_flags afterwards. The call still reports success.
TEST_F(DisplayTest, RemoteWithoutLinkRoutinesUsesTheLocalScreen) {
    EXPECT_TRUE(select_display(DISP_REMOTE | DISP_AVATAR, DISP_DIRECT));
    EXPECT_EQ(screen().active_flags, DISP_DIRECT);
    EXPECT_EQ(display().put_char, &direct::put_char);
}

}  // namespace
}  // namespace tk::test
