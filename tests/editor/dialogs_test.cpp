// The one-line question and the area picker.
#include "editor/dialogs.h"

#include <gtest/gtest.h>

#include "editor/area_picker.h"
#include "editor/editor_fixture.h"
#include "host/screen/keyboard.h"
#include "runtime/run_state.h"
#include "term/diagnostics.h"
#include "term/display.h"
#include "term/fossil.h"
#include "test_support/remote_peer.h"

namespace tk::test {
namespace {

using Dialogs = EditorFixture;

TEST_F(Dialogs, AskAnswersByType) {
    // Type 'c' answers on one key without Enter: a letter comes back in upper case, Enter as 13,
    // backspace as 0. Types 'i' and 'h' collect decimal or hex digits until Enter, and no digits
    // give 0. In "4x2" the x is passed over; "12", backspace, "3" gives 13.
    struct Case {
        char type;
        int length;
        const char* keys;
        int result;
    } cases[] = {
        {'c', 1, "y", 'Y'},     {'c', 1, "\r", 13},    {'c', 1, "\b", 0},
        {'c', 1, "q", -1},      {'c', 1, "\x1b", -1},  {'i', 3, "42\r", 42},
        {'i', 3, "\r", 0},      {'i', 3, "4x2\r", 42}, {'i', 3, "12\b3\r", 13},
        {'h', 2, "1f\r", 0x1F}, {'h', 2, "\r", 0},     {'i', 5, "123456\r", 12345},
        {'i', 3, "Q", -1},
    };
    for (const Case& c : cases) {
        term_.type(c.keys);
        EXPECT_EQ(ask(0x1438, c.type, 23, 37, c.length), c.result) << c.keys;
    }
}

TEST_F(Dialogs, AskPrintsTheQuestionEndingAtTheAnswer) {
    // The capture comes when the third key, the Enter, is due: both digits are drawn and one of
    // the three places is still open.
    term_.capture_at_key(3);
    term_.type("12\r");
    EXPECT_EQ(ask(0x1438, 'i', 23, 37, 3), 12);
    // "Jump to line # ? ___" ends at column 40: it starts at 20; the answer is at 37.
    EXPECT_EQ(term_.captured_row(23), std::string(20, ' ') + "Jump to line # ? 12_");
    EXPECT_EQ(term_.attr(23, 20), 0x03);
}

TEST_F(Dialogs, AskKeepsFiveDigitsAndShowsTheSixth) {
    term_.capture_at_key(7);
    term_.type("123456\r");
    EXPECT_EQ(ask(0x1439, 'i', 23, 40, 5), 12345);
    EXPECT_EQ(term_.captured_row(23).substr(40), "123456");
}

TEST_F(Dialogs, InvalidKeyKeepsWaitingAndTheAnswerShowing) {
    // By the third key the letter has been refused, so the 1 stands alone; the 7 then completes
    // 17.
    term_.capture_at_key(3);
    term_.type("1a7\r");
    EXPECT_EQ(ask(0x1438, 'i', 23, 37, 3), 17);
    EXPECT_EQ(term_.captured_row(23).substr(37), "1__");
}

TEST_F(Dialogs, MorePrompt) {
    // Enter counts as yes, while 3 (^C) and 0x1b (Esc) count as no.
    struct Case {
        int key, result;
    } cases[] = {{'y', 1}, {'\r', 1}, {'n', 0}, {'Q', 0}, {3, 0}, {0x1b, 0}, {'=', 2}};
    for (const Case& c : cases) {
        term_.key(c.key);
        EXPECT_EQ(more_prompt(), c.result);
    }
    int counter = 21, limit = 20;
    term_.key('y');
    EXPECT_EQ(page_pause(counter, limit), 1);
    EXPECT_EQ(counter, 0);
    counter = 30;
    term_.key('=');  // no further stops: the limit goes up, the count goes on
    EXPECT_EQ(page_pause(counter, limit), 1);
    EXPECT_EQ(limit, 32000);
    EXPECT_EQ(counter, 30);
    // 5 is below the raised limit, so the call returns without needing a key; 40000 is past even
    // 32000 and prompts again.
    counter = 5;
    EXPECT_EQ(page_pause(counter, limit), 1);
    counter = 40000;
    term_.key('n');
    EXPECT_EQ(page_pause(counter, limit), 0);
    EXPECT_EQ(counter, 0);
}

TEST_F(Dialogs, PagePauseWhileRemote) {
    SocketPeer peer;
    ASSERT_TRUE(fossil_open(peer.link(), LocalSide{}));
    screen().active_flags = DISP_REMOTE | DISP_ANSI;
    // The count stays below the limit, so the results depend on the caller's keys and the carrier,
    // not on a prompt.
    int counter = 1, limit = 20;
    peer.send("x");  // another key the caller typed ahead stays waiting
    EXPECT_EQ(page_pause(counter, limit), 1);
    EXPECT_EQ(fossil_peek(), 'x');
    // Takes the x out, so that the ^C sent next is the first key waiting.
    fossil_link()->receive();
    peer.send("\x03");  // a waiting ^C stops the listing and is taken
    EXPECT_EQ(page_pause(counter, limit), 0);
    EXPECT_EQ(fossil_peek(), host::LINK_NOTHING_WAITING);
    EXPECT_EQ(page_pause(counter, limit), 1);
    diagnostics().carrier_present = [] { return false; };
    EXPECT_EXIT(page_pause(counter, limit), ::testing::ExitedWithCode(3), "");
}

class Picker : public EditorFixture {
  protected:
    void SetUp() override {
        for (int n : {2, 7, 12}) {
            Area& a = find_or_make_area(static_cast<std::uint16_t>(n));
            a.directory = "C:\\FILES\\AREA" + std::to_string(n);
            // "C:\FILES\" is 9 characters long, so the shown name starts at AREA.
            a.name_offset = 9;
            a.privilege = 0x50;
            a.flags = AREA_DIR_EXISTS;
        }
        find_area(12)->privilege = 0xE0;  // above the operator's level
        find_area(7)->flags = 0;          // directory not accessible
    }
};

TEST_F(Picker, ShowsOnlyAreasTheOperatorMayEdit) {
    term_.capture_at_key(1);
    term_.type("q");
    EXPECT_EQ(pick_area(session), -1);
    EXPECT_EQ(term_.captured_row(0), "  1UPLOADS        2AREA2");
}

TEST_F(Picker, AsksAgainForAreasThatCannotBeChosen) {
    // 7 and 12 exist but are refused inside the picker, which asks again; 99 matches no area and
    // is still returned, so the caller has to handle unknown numbers.
    term_.type("7\r12\r99\r");  // not accessible, privilege too high, then unknown
    EXPECT_EQ(pick_area(session), 99);
    term_.type("2\r");
    EXPECT_EQ(pick_area(session), 2);
}

TEST_F(Picker, WideNumbersAboveArea999) {
    // No area 1200 is made: the setting alone widens the number column from three places to five
    // and adds a blank after it.
    settings().highest_area = 1200;
    term_.capture_at_key(1);
    term_.type("q");
    pick_area(session);
    EXPECT_EQ(term_.captured_row(0), "    1 UPLOADS          2 AREA2");
}

TEST_F(Picker, NoAreaToShowEndsTheProgram) {
    // Below the privilege of each area, the lowest being 0x50, so the list would be empty.
    settings().operator_level = 0x10;
    EXPECT_EXIT(pick_area(session), ::testing::ExitedWithCode(2), "");
}

}  // namespace
}  // namespace tk::test
