/*
 * Runs the line editor against a fake terminal: the keys are queued first, then edit_text() reads
 * them and returns once Enter, Esc or a full text ends the edit. The tests look at the edited
 * string, at the cells left on the screen and at the cursor. Because the queue is filled before
 * the call, a state that holds only during an edit is caught by asking the terminal for a capture
 * at the n-th key read.
 */
#include "term/line_editor.h"

#include <gtest/gtest.h>

#include "host/screen/keyboard.h"
#include "term/display.h"
#include "test_support/fake_terminal.h"

namespace tk {
namespace {

using test::FakeTerminal;

constexpr int ENTER = '\r', ESC = 0x1B;

// Takes the text by value and returns the edited copy, so a caller's string can serve for a second
// edit. From the default column 32 to column 79 the field is 48 columns wide.
std::string edit(FakeTerminal& term, std::string text, std::size_t max = 512, int col = 32) {
    TextField field;
    field.row = 5;
    field.col = col;
    edit_text(text, max, field);
    return text;
}

struct KeyCase {
    const char* what;
    std::string start;
    std::vector<int> keys;
    std::string result;
};

TEST(LineEditor, KeysEditTheText) {
    using namespace host;
    // Each edit starts at offset 0 in overwrite mode. Tab and Shift-Tab go by eight characters,
    // not to multiples of eight: Tab at the end of "ab" goes from 2 to 10, Shift-Tab from 11 to 3.
    // Ctrl-Left from the end of "one two three" stops at offset 7, on the blank before "three", so
    // X replaces that blank.
    const KeyCase cases[] = {
        {"overwrite replaces", "abc", {'X', ENTER}, "Xbc"},
        {"overwrite appends at end", "ab", {KEY_END, 'c', ENTER}, "abc"},
        {"insert inserts", "ac", {KEY_INS, KEY_RIGHT, 'b', ENTER}, "abc"},
        {"ctrl-v toggles insert", "ac", {22, 4, 'b', ENTER}, "abc"},
        {"left and home", "abc", {KEY_END, KEY_LEFT, 'X', KEY_HOME, 'Y', ENTER}, "YbX"},
        {"ctrl-s and ctrl-z", "abc", {26, 19, 'X', ENTER}, "abX"},
        {"del deletes at cursor", "abc", {KEY_DEL, ENTER}, "bc"},
        {"ctrl-g deletes", "abc", {7, ENTER}, "bc"},
        {"backspace deletes before", "abc", {KEY_END, 8, ENTER}, "ab"},
        {"backspace at start does nothing", "abc", {8, ENTER}, "abc"},
        {"ctrl-k cuts at cursor", "abcdef", {KEY_RIGHT, KEY_RIGHT, 11, ENTER}, "ab"},
        {"ctrl-y then enter empties", "abcdef", {25, ENTER}, ""},
        {"esc keeps the edit", "abc", {'Z', ESC}, "Zbc"},
        {"tab at end appends spaces", "ab", {KEY_END, 9, 'x', ENTER}, "ab        x"},
        {"tab inside moves", "abcdefghijk", {9, 'X', ENTER}, "abcdefghXjk"},
        {"shift-tab moves back",
         "abcdefghijk",
         {KEY_END, KEY_SHIFT_TAB, 'X', ENTER},
         "abcXefghijk"},
        {"ctrl-right skips a word", "one two three", {KEY_CTRL_RIGHT, 'X', ENTER}, "one Xwo three"},
        {"ctrl-left back over word and spaces",
         "one two three",
         {KEY_END, KEY_CTRL_LEFT, 'X', ENTER},
         "one twoXthree"},
        {"trailing blanks removed", "abc", {KEY_END, ' ', ' ', 9, ENTER}, "abc"},
        {"extended keys are not typed", "abc", {KEY_UP, KEY_PGDN, ENTER}, "abc"},
    };
    for (const auto& c : cases) {
        FakeTerminal term;
        for (int k : c.keys)
            term.key(k);
        EXPECT_EQ(edit(term, c.start), c.result) << c.what;
    }
}

TEST(LineEditor, CursorShownWhileEditingAndLeftAsItWasFound) {
    // Both states are tried, since an editor that ended by just showing or just hiding the cursor
    // would pass with one of them.
    for (bool visible_before : {true, false}) {
        FakeTerminal term;
        if (visible_before)
            cursor_show();
        else
            cursor_hide();
        term.key('x').key(ENTER);
        term.capture_at_key(2);  // while the Enter is read
        edit(term, "abc");
        EXPECT_TRUE(term.captured_cursor_visible()) << visible_before;
        EXPECT_EQ(cursor_visible(), visible_before);
    }
}

TEST(LineEditor, EndsWhenTheTextIsFull) {
    FakeTerminal term;
    // No Enter is queued; the thirteenth character itself ends the edit.
    term.type("abcdefghijklm");  // 13 characters fill a 13-character name
    EXPECT_EQ(edit(term, "", 13, 1), "abcdefghijklm");
}

TEST(LineEditor, InsertToggleIsReported) {
    FakeTerminal term;
    term.key(host::KEY_INS).key(host::KEY_INS).key(ENTER);
    std::vector<bool> seen;
    TextField field;
    field.row = 3;
    field.col = 1;
    // Called with the new state: insert is off at the start, so two Ins keys report true and then
    // false.
    field.on_insert_toggle = [&](bool on) { seen.push_back(on); };
    std::string text = "x";
    edit_text(text, 20, field);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(LineEditor, DrawsFieldInEditColourAndScrollsSideways) {
    FakeTerminal term;
    // Field from column 32 to 79: 48 columns. Typing 50 characters scrolls by 20.
    for (int i = 0; i < 50; ++i)
        term.key('a' + i % 26);
    term.key(ENTER);
    std::string text = edit(term, "");
    EXPECT_EQ(text.size(), 50u);
    // The last drawing shows the text from offset 20.
    EXPECT_EQ(term.row(5).substr(32), text.substr(20));
    EXPECT_EQ(term.attr(5, 32), 0x34);
    // The text ends in column 61 (30 characters from column 32), yet column 79 has the edit colour
    // too: the whole field is painted.
    EXPECT_EQ(term.attr(5, 79), 0x34);
}

TEST(LineEditor, EndShowsTheEndOfALongText) {
    FakeTerminal term;
    std::string start(300, 'x');
    start[299] = 'E';
    term.key(host::KEY_END).key(ENTER);
    edit(term, start);
    std::string shown = term.row(5);
    ASSERT_GE(shown.size(), 79u);
    EXPECT_EQ(shown[78], 'E');  // the cursor's empty slot is the last column
    term.key(host::KEY_END).key(host::KEY_HOME).key(ENTER);
    edit(term, start);
    EXPECT_EQ(term.row(5).substr(32, 3), "xxx");
    EXPECT_EQ(term.row(5).size(), 80u);
}

TEST(LineEditor, MovingLeftPastTheFieldScrollsBackBy20) {
    FakeTerminal term;
    std::string start;
    for (int i = 0; i < 100; ++i)
        start += static_cast<char>('a' + i % 26);
    term.key(host::KEY_END);  // offset 53: the field shows characters 53 ... 99
    // 47 steps bring the cursor from 100 to 53, the first column of the field; the 48th leaves it,
    // and the field's start goes from 53 to 33.
    for (int i = 0; i < 48; ++i)
        term.key(host::KEY_LEFT);  // cursor to 52
    term.key(ENTER);
    edit(term, start);
    EXPECT_EQ(term.row(5).substr(32), start.substr(33, 48));
}

TEST(LineEditor, CommentFieldStartsAtColumnOne) {
    FakeTerminal term;
    term.key(ENTER);
    edit(term, "hello", 512, 1);
    EXPECT_EQ(term.row(5), " hello");
    EXPECT_EQ(term.attr(5, 1), 0x34);
    EXPECT_EQ(term.attr(5, 0), 0x07);
}

}  // namespace
}  // namespace tk
