/*
 * Drives a screen that writes its cells as plain lines of text, without escape sequences, into a
 * string. A small writer puts characters, moves the cursor and scrolls at the bottom as a DOS
 * program would, and the tests compare the whole output. Text on an unfinished line goes out on a
 * flush or when the screen is destroyed.
 */
#include "host/plain_screen.h"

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
            }
            s.set_cursor(row, col);
        }
    }
};

TEST(PlainScreen, WritesLinesWithoutCursorMovementEvenPastTheBottom) {
    std::string out;
    {
        // The inner block destroys the screen before the output is compared; that adds the final
        // line end, which the writer did not print.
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
    w.row = 0, w.col = 5;
    w.print("12");
    // Blanks up to column 79 must not show up as trailing spaces in the output.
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
    // Only the new text is added; the prompt already sent is not repeated.
    w.print("y\n");
    w.print("done");
    screen.flush();
    EXPECT_EQ(out, "Continue? y\ndone");
}

}  // namespace
}  // namespace tk::host
