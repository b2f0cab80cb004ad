/*
 * Drives a PlainScreen with positioned cell writes and checks the plain text it appends to a
 * string. Writer keeps the position, puts characters one by one, scrolls at the bottom and reports
 * the cursor after each character. Finished rows come out as lines; flush sends the unfinished one
 * without ending it, and leave or destruction ends it. Text already sent by a flush is not
 * repeated when its row grows.
 */
#include "host/screen/plain_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace tk::host {
namespace {

// Writes like the BIOS character routine: text, line feeds scrolling at the bottom.
struct Writer {
    PcScreen& s;
    int row = 0, col = 0;
    void print(std::string_view text) {
        for (char c : text) {
            if (c == '\n') {
                col = 0;
                if (++row > 24) {
                    s.scroll_up(0, 0, 24, 79, 1, 0x07);
                    row = 24;
                }
            } else {
                s.put_cell(row, col++, static_cast<std::uint8_t>(c), 0x0F);
                if (col > 79) {  // past the last column: on at the start of the next row
                    col = 0;
                    if (++row > 24) {
                        s.scroll_up(0, 0, 24, 79, 1, 0x07);
                        row = 24;
                    }
                }
            }
            s.set_cursor(row, col);
        }
    }
};

TEST(PlainScreen, WritesLinesWithoutCursorMovementEvenPastTheBottom) {
    std::string out;
    {
        // The inner scope destroys the screen before out is examined, which is what ends the last
        // line with a newline.
        PlainScreen screen(&out);
        Writer w{screen};
        for (int i = 0; i < 30; ++i)
            w.print("line " + std::to_string(i) + "\n");
        w.print("\nlast \x82");
    }
    std::string want;
    for (int i = 0; i < 30; ++i)
        want += "line " + std::to_string(i) + "\n";
    want += "\nlast \xc3\xa9\n";
    EXPECT_EQ(out, want);
    EXPECT_EQ(out.find('\033'), std::string::npos);
}

TEST(PlainScreen, FieldsRewrittenInPlaceAndClearedLeaveACleanLine) {
    std::string out;
    PlainScreen screen(&out);
    Writer w{screen};
    w.print("Area 1");
    // Writing 12 from column 5 replaces the 1 of Area 1, giving Area 12; the blanks put after it
    // must not show up as trailing spaces.
    w.row = 0, w.col = 5;
    w.print("12");
    for (int c = 7; c < 80; ++c)
        screen.put_cell(0, c, ' ', 0x00);  // clear to end of line
    w.row = 2, w.col = 0;
    w.print("after a gap");
    screen.scroll_up(0, 0, 24, 79, 0, 0x07);  // clear screen
    w.row = 0, w.col = 0;
    w.print("new page");
    screen.flush();
    EXPECT_EQ(out, "Area 12\n\nafter a gap\nnew page");
}

TEST(PlainScreen, FlushSendsAPromptThatWaitsForAKey) {
    std::string out;
    PlainScreen screen(&out);
    Writer w{screen};
    w.print("Continue? ");
    screen.flush();
    EXPECT_EQ(out, "Continue? ");
    w.print("y\n");
    w.print("done");
    screen.flush();
    EXPECT_EQ(out, "Continue? y\ndone");
}

TEST(PlainScreen, TextRunningPastTheLastColumnStaysOneLine) {
    // The text has 181 characters, so it fills two rows and 21 columns of a third; from row 24
    // this scrolls twice. The wraps must not turn into newlines, and the empty rows above the
    // start give no output.
    const std::string long_line = "No such file or directory: " + std::string(150, 'x') + " end";
    for (const int start_row : {3, 24}) {  // in the middle, and at the bottom where it scrolls
        SCOPED_TRACE(start_row);
        std::string out;
        PlainScreen screen(&out);
        Writer w{screen, start_row, 0};
        w.print(long_line + "\nnext");
        screen.leave();
        EXPECT_EQ(out, long_line + "\nnext\n");
    }
    // A row filled to its last column and then a move elsewhere: the rows stay apart.
    std::string out;
    PlainScreen screen(&out);
    Writer w{screen, 5, 0};
    w.print(std::string(80, '-'));
    // After 80 dashes the writer already stands at the start of row 6, so moving on to row 7
    // leaves row 6 as the blank line between.
    w.row = 7, w.col = 0;
    screen.set_cursor(7, 0);
    w.print("after");
    screen.leave();
    EXPECT_EQ(out, std::string(80, '-') + "\n\nafter\n");
}

TEST(PlainScreen, LeaveEndsTheLastLineOnce) {
    std::string out;
    PlainScreen screen(&out);
    Writer w{screen};
    w.print("saving area: 10");
    screen.flush();
    screen.leave();
    screen.leave();
    EXPECT_EQ(out, "saving area: 10\n");
}

}  // namespace
}  // namespace tk::host
