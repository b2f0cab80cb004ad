/*
 * Drives run_menu() with queued keys over a small form and checks what it draws, which item the
 * keys make current, what the value editors store and what the call returns. Form owns both the
 * values and the item table that points at them, so an edit shows directly in its fields after
 * run(). The queue is filled before run() and has to end the menu as well as an open value editor,
 * which is why two Esc keys often close a sequence. Drawings that later keys would change are
 * captured at a chosen key read.
 */
#include "term/menu_driver.h"

#include <gtest/gtest.h>

#include "host/screen/keyboard.h"
#include "term/display.h"
#include "test_support/fake_terminal.h"

namespace tk {
namespace {

using test::FakeTerminal;
constexpr int ENTER = '\r', ESC = 0x1B;
constexpr int TITLE = 0x14A0;  // any catalogue text serves as a title

// A form of the shapes the driver knows: a text item, value items of each type, a keyword
// item, an action with a hot key and a hot key without editor.
struct Form {
    // The items hold the addresses of these fields and of kw, and two routines capture this, so a
    // Form must not be copied or moved.
    std::uint16_t count = 7, flag = 0;
    std::uint32_t big = 100000;
    std::string name = "old", level = "Normal";
    std::vector<std::string> kw{"Twit", "Normal", "Sysop"};
    int actions = 0, after_edit = 0;
    Menu menu;
    std::vector<MenuItem> items;

    Form() {
        // Index and row go together: items are drawn from row 2, so "count", index 1, is in row 3
        // and "Quit", index 7, in row 9. The routine of "Action" returns 0 on its first call and
        // -1 from the second on, and -1 ends the menu; that of "count" returns positive numbers,
        // which let it go on.
        items = {
            {"heading", ITEM_TEXT, {}, 0, VALUE_TEXT, 0, {}, nullptr},
            {"count", ITEM_EDIT, &count, 5, VALUE_NUMBER16, 0x14A4, [this] { return ++after_edit; },
             nullptr},
            {"flag", ITEM_EDIT, &flag, 3, VALUE_YES_NO, 0x14A1, {}, nullptr},
            {"big", ITEM_EDIT, &big, 10, VALUE_NUMBER32, 0x14A2, {}, nullptr},
            {"name", ITEM_EDIT, &name, 20, VALUE_TEXT, 0x14A3, {}, nullptr},
            {"level", ITEM_KEYWORD, &level, 6, VALUE_TEXT, 0x14A5, {}, &kw},
            {"Action",
             ITEM_HOT_KEY | ITEM_ACTION,
             {},
             0,
             VALUE_TEXT,
             0x14A8,
             [this] { return ++actions > 1 ? -1 : 0; },
             nullptr},
            {"Quit", ITEM_HOT_KEY, {}, 0, VALUE_TEXT, 0x1466, {}, nullptr},
        };
        menu.item_count = static_cast<int>(items.size());
        menu.column = 2;
        menu.title_message = TITLE;
    }
    int run(int start = 0) { return run_menu(&menu, items.data(), start); }
};

// Looks in column 2, where the items begin (menu.column), for the attribute of the current item;
// gives -1 if no row from 1 to 23 has it.
int highlighted_row(const FakeTerminal& term) {
    for (int r = 1; r < 24; ++r)
        if (term.attr(r, 2) == 0x1F) return r;
    return -1;
}

TEST(MenuDriver, DrawsTitleItemsAndStartsOnTheFirstItemThatCanBeCurrent) {
    FakeTerminal term;
    Form f;
    // Captures at the first key read, before the Esc can act.
    term.capture_at_key(1);
    term.key(ESC);
    EXPECT_EQ(f.run(0), -1);
    EXPECT_NE(term.captured_row(0).find("Tarn 1.20 extra file parameters"), std::string::npos);
    EXPECT_NE(term.captured_row(0).find("Tarn-Kel v0.97"), std::string::npos);
    EXPECT_EQ(term.captured_row(2), "  heading");
    EXPECT_EQ(term.captured_row(3), "           count: 7");
    EXPECT_EQ(term.captured_row(4), "            flag: NO");
    EXPECT_EQ(term.captured_row(5), "             big: 100000");
    EXPECT_EQ(term.captured_row(7), "           level: Normal");
    EXPECT_EQ(term.captured_row(8), "  Action");
    EXPECT_EQ(term.captured_row(23), "number of downloads/requests");  // the help of "count"
    EXPECT_EQ(term.attr(3, 2), 0x1F);                                  // "count" highlighted
    EXPECT_EQ(term.attr(3, 18), 0x0E);                                 // its value
    EXPECT_EQ(term.attr(8, 2), 0x1E);                                  // a hot key
}

TEST(MenuDriver, ItemsBeginOnRowOneWhenTheyDoNotFitBelowRowTwo) {
    FakeTerminal term;
    screen().last_row = 9;  // 8 rows below the title for 8 items + 2
    Form f;
    term.key(ESC);
    f.run();
    EXPECT_EQ(term.row(1), "  heading");
    EXPECT_EQ(term.row(7), "  Action");  // the help row, last_row - 1, covers the last item
}

TEST(MenuDriver, CursorKeysWrapAsTheDriverDoes) {
    // '+' and '=' go down like the cursor key, '-' goes up. An expected row is the item's index
    // plus 2: Up from "count", index 1, passes over the heading and wraps to index 7, row 9.
    struct Case {
        const char* what;
        std::vector<int> keys;
        int row;  // highlighted when Esc is read
    } cases[] = {
        {"up from the first selectable goes to the last item", {host::KEY_UP}, 9},
        {"down from the last goes to the first selectable", {host::KEY_END, host::KEY_DOWN}, 3},
        {"down skips nothing selectable", {'+', '='}, 5},
        {"home", {host::KEY_DOWN, host::KEY_HOME}, 3},
        {"up skips the text item", {host::KEY_DOWN, '-'}, 3},
    };
    for (const Case& c : cases) {
        FakeTerminal term;
        Form f;
        for (int k : c.keys)
            term.key(k);
        term.key(ESC);
        EXPECT_EQ(f.run(), -1) << c.what;
        EXPECT_EQ(highlighted_row(term), c.row) << c.what;
    }
}

TEST(MenuDriver, UpGoesToTheLastItemEvenWhenItCannotBeCurrent) {
    FakeTerminal term;
    Form f;
    f.items.back().flags |= ITEM_SHOWN_ONLY;
    term.key(host::KEY_UP).key(host::KEY_UP).key(ESC);
    f.run();
    EXPECT_EQ(highlighted_row(term), 8);  // from the last item Up goes on to "Action"
    FakeTerminal again;
    Form g;
    g.items.back().flags |= ITEM_SHOWN_ONLY;
    again.key(host::KEY_UP).key(ENTER);  // Enter on it ends the menu: it has no editor
    EXPECT_EQ(g.run(), 0);
}

// A hot key on an item that can never be current does not make it current, and Up from
// there (or from any item at or above the first that can be) wraps to the last item: the
// highlight never leaves the form.
TEST(MenuDriver, AHotKeyOnAnItemThatCannotBeCurrentIsIgnored) {
    std::string a = "a", b = "b";
    for (const std::uint8_t first :
         {std::uint8_t(ITEM_TEXT | ITEM_HOT_KEY), std::uint8_t(ITEM_SHOWN_ONLY | ITEM_HOT_KEY)}) {
        FakeTerminal term;
        std::vector<MenuItem> items = {
            {"Help", first, &a, 4, VALUE_TEXT, 0, {}, nullptr},
            {"other", ITEM_EDIT, &b, 4, VALUE_TEXT, 0, {}, nullptr},
        };
        Menu menu;
        menu.item_count = 2;
        menu.title_message = TITLE;
        // Item 1 is both the first that can be current and the last, so each Up wraps onto itself
        // and each h must change nothing. If an h ended the menu, keys would be left in the queue.
        term.key('h').key(host::KEY_UP).key(host::KEY_UP).key('h').key(host::KEY_UP).key(ESC);
        EXPECT_EQ(run_menu(&menu, items.data(), 0), -1);
        EXPECT_FALSE(term.keys_left());
    }
}

TEST(MenuDriver, HotKeysRunTheirItemTheLastOfSeveralWins) {
    FakeTerminal term;
    Form f;
    f.items[4].flags |= ITEM_HOT_KEY;  // "name" and ... a second item starting with 'a'
    f.items[4].label = "alias";
    term.type("a");  // "Action" (the later one) runs
    term.key(ESC);
    EXPECT_EQ(f.run(), -1);
    EXPECT_EQ(f.actions, 1);
    EXPECT_EQ(f.name, "old");
    EXPECT_EQ(f.menu.position.current, 6);
    EXPECT_EQ(f.menu.position.row, 8);
    EXPECT_EQ(f.menu.position.col, 18);

    FakeTerminal again;
    Form g;
    again.type("AA");  // the second call returns -1, which ends the menu
    EXPECT_EQ(g.run(), -1);
    EXPECT_EQ(g.actions, 2);
    EXPECT_FALSE(again.keys_left());
}

TEST(MenuDriver, HotKeyOfAnItemWithoutEditorEndsTheMenu) {
    FakeTerminal term;
    Form f;
    term.type("q");
    EXPECT_EQ(f.run(), 0);
}

TEST(MenuDriver, ValueEditorsStoreWhatWasTypedAndEscKeepsIt) {
    FakeTerminal term;
    Form f;
    // Leaves room for one character more than the ten digits of 4000000000, a number that fits 32
    // bits only without a sign.
    f.items[3].width = 11;
    // count: 7 -> 12345; big: 100000 -> 4000000000; name typed over.
    term.key(ENTER).key(25).type("1234").key(ENTER);
    // 25 (Ctrl-Y) empties the old text before the new one is typed. The Enter after it stores the
    // text and leaves the item current, so two Downs lead from index 1 to 3, and one more to 4.
    term.key(host::KEY_DOWN).key(host::KEY_DOWN).key(ENTER).key(25).type("4000000000").key(ENTER);
    term.key(host::KEY_DOWN).key(ENTER).key(25).type("new name").key(ENTER);
    term.key(ESC);
    EXPECT_EQ(f.run(), -1);
    EXPECT_EQ(f.count, 1234);
    EXPECT_EQ(f.after_edit, 1);  // the routine after the edit
    EXPECT_EQ(f.big, 4000000000u);
    EXPECT_EQ(f.name, "new name");
    EXPECT_EQ(term.row(6), "            name: new name");
}

TEST(MenuDriver, NumberFieldsTakeNoMoreThanTheirWorkingText) {
    FakeTerminal term;
    Form f;
    f.items[1].width = 9;  // a 16-bit field holds at most 6 characters
    term.key(ENTER).key(25).type("65537").key(ENTER).key(ESC);
    f.run();
    // 65537 is 65536 + 1, so 1 is left in 16 bits.
    EXPECT_EQ(f.count, 1);  // read into 16 bits
}

TEST(MenuDriver, YesNoEditorEnterSwitchesEscStores) {
    FakeTerminal term;
    Form f;
    term.key(host::KEY_DOWN).key(ENTER);
    // The third key read is the first inside the editor, after Down and the Enter that opens it,
    // so the capture has the editor's help line.
    term.capture_at_key(3);
    // The flag goes 0, 1, 0, 1; this Esc only closes the editor, and the next one leaves the menu.
    term.key(ENTER).key(ENTER).key(ENTER).key(ESC);  // three switches: YES
    term.key(ESC);
    f.run();
    EXPECT_EQ(f.flag, 1);
    EXPECT_EQ(term.captured_row(23), "Press return for next selection, Esc when done");
    EXPECT_EQ(term.row(4), "            flag: YES");
}

TEST(MenuDriver, KeywordEditorCyclesAndEscKeepsTheShownKeyword) {
    // A start that is not in the list counts as standing before the first keyword: one Enter on
    // "nonsense" gives "Twit". Without an Enter the text stays as it was, listed or not.
    struct Case {
        std::string start;
        int enters;
        std::string result;
    } cases[] = {
        {"Normal", 1, "Sysop"},  {"Normal", 2, "Twit"},  // after the last, the first
        {"nonsense", 1, "Twit"}, {"", 2, "Normal"},
        {"sysopX", 0, "sysopX"}, {"Normal", 0, "Normal"},
    };
    for (const Case& c : cases) {
        FakeTerminal term;
        Form f;
        f.level = c.start;
        // End goes to index 7 and two steps up to 5; the Enter opens the editor there.
        term.key(host::KEY_END).key('-').key('-').key(ENTER);  // level
        for (int i = 0; i < c.enters; ++i)
            term.key(ENTER);
        term.key(ESC).key(ESC);
        f.run();
        EXPECT_EQ(f.level, c.result) << c.start << " " << c.enters;
    }
}

TEST(MenuDriver, KeywordFieldIsCutToItsWidth) {
    FakeTerminal term;
    Form f;
    f.kw = {"Twit", "Favored"};
    f.level = "Twit";
    f.items[5].width = 4;
    term.key(host::KEY_END).key('-').key('-').key(ENTER).key(ENTER).key('x').key(ESC);
    f.run();
    EXPECT_EQ(f.level, "Favo");
}

TEST(MenuDriver, ListModeHandsInsAndDelToTheCaller) {
    // 22 and 7 are Ctrl-V and Ctrl-G, which act as Ins and Del. The routine gets the index of the
    // current item, and its result becomes that of run_menu(). In list mode Esc gives 0 instead of
    // -1, and a hot key without editor gives its index instead of 0.
    struct Case {
        std::vector<int> keys;
        int result, inserted, deleted;
    } cases[] = {
        {{host::KEY_DOWN, host::KEY_INS}, 2, 2, -1},
        {{22}, 1, 1, -1},
        {{host::KEY_DOWN, host::KEY_DOWN, host::KEY_DEL}, 3, -1, 3},
        {{7}, 1, -1, 1},
        {{ESC}, 0, -1, -1},
        {{host::KEY_END, 'q'}, 7, -1, -1},  // an item without editor gives its index
    };
    for (const Case& c : cases) {
        FakeTerminal term;
        Form f;
        int inserted = -1, deleted = -1;
        f.menu.mode_flags = MENU_LIST;
        f.menu.ins_func = [&](int i) { return inserted = i; };
        f.menu.del_func = [&](int i) { return deleted = i; };
        for (int k : c.keys)
            term.key(k);
        term.capture_at_key(1);
        EXPECT_EQ(f.run(), c.result);
        EXPECT_EQ(inserted, c.inserted);
        EXPECT_EQ(deleted, c.deleted);
        EXPECT_NE(term.captured_row(23).find("INS) Add new item"), std::string::npos);
        EXPECT_NE(term.captured_row(23).find("DEL) Delete item ESC) quit"), std::string::npos);
    }
    FakeTerminal term;
    Form f;
    term.key(host::KEY_INS).key(ESC);  // outside list mode Ins does nothing
    EXPECT_EQ(f.run(), -1);
}

TEST(MenuDriverDeathTest, PreconditionsEndTheProgramNamingTheCondition) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FakeTerminal term;
    // EXPECT_EXIT runs its statement in a child process, so this test goes on after each exit. The
    // conditions are then met one by one: once the menu is given the items are missed, and once
    // ins_func is set, del_func.
    EXPECT_EXIT(run_menu(nullptr, nullptr, 0), testing::ExitedWithCode(3),
                "Assertion failed: m_menu != NULL, file menudrv, line [0-9]+");
    Form f;
    EXPECT_EXIT(run_menu(&f.menu, nullptr, 0), testing::ExitedWithCode(3),
                "Assertion failed: s_menu != NULL");
    f.menu.mode_flags = MENU_LIST;
    EXPECT_EXIT(f.run(), testing::ExitedWithCode(3), "Assertion failed: m_menu->ins_func != NULL");
    f.menu.ins_func = [](int) { return 0; };
    EXPECT_EXIT(f.run(), testing::ExitedWithCode(3), "Assertion failed: m_menu->del_func != NULL");
    Form g;
    g.items[2].v_addr = static_cast<std::uint16_t*>(nullptr);
    EXPECT_EXIT(g.run(), testing::ExitedWithCode(3), "Assertion failed: s_menu->v_addr != NULL");
    Form h;
    // This check comes only when the keyword editor is opened, so h needs keys to get there,
    // unlike g.
    h.items[5].kw = nullptr;
    term.key(host::KEY_END).key('-').key('-').key(ENTER);
    EXPECT_EXIT(h.run(), testing::ExitedWithCode(3), "Assertion failed: s_menu->kw != NULL");
    // The child emptied only its own copy of the queue; the four keys are still in this process
    // and are taken out here.
    for (int i = 0; i < 4; ++i)  // the child read them
        display().get_key();
}

}  // namespace
}  // namespace tk
