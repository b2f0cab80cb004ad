// The menu driver: a full-screen form of labelled items described by data — values edited
// in place, values chosen from a keyword list, actions started by a hot key. One loop draws
// the form, moves the highlight with the cursor keys, runs an item's editor or routine on
// Enter and reports how the form was left. A list mode hands Ins and Del to the caller.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace tk {

// Item flags.
constexpr std::uint8_t ITEM_HOT_KEY = 0x01;     // chosen by typing the first letter of its label
constexpr std::uint8_t ITEM_TEXT = 0x02;        // shown without a value, never current
constexpr std::uint8_t ITEM_SHOWN_ONLY = 0x20;  // shown, never current
constexpr std::uint8_t ITEM_KIND_MASK = 0x1C;
constexpr std::uint8_t ITEM_NO_EDITOR = 0x00;  // Enter on it ends the menu
constexpr std::uint8_t ITEM_EDIT = 0x04;       // the value type decides the editor
constexpr std::uint8_t ITEM_KEYWORD = 0x08;    // a value chosen from the keyword table
constexpr std::uint8_t ITEM_ACTION = 0x10;     // runs the item's routine

// Value types.
constexpr int VALUE_NUMBER16 = 1;  // 16-bit unsigned number
constexpr int VALUE_YES_NO = 2;    // 16-bit 0 or 1, shown as "NO" or "YES"
constexpr int VALUE_NUMBER32 = 4;  // 32-bit unsigned number
constexpr int VALUE_TEXT = 0;      // any other type is a text

// Menu mode flags.
constexpr std::uint8_t MENU_LIST = 0x01;  // Ins, Del, ^V and ^G call ins_func and del_func

// The variable an item shows: a 16-bit word for types 1 and 2, a 32-bit word for type 4,
// a text otherwise.
using MenuValue = std::variant<std::monostate, std::uint16_t*, std::uint32_t*, std::string*>;

struct MenuItem {
    std::string label;  // its first character is the item's hot key
    std::uint8_t flags = 0;
    MenuValue v_addr;
    int width = 0;  // of the value: edit field, keyword field
    int value_type = VALUE_TEXT;
    int help_message = 0;  // catalogue message shown on the help row while it is current
    // The action of an action item, or the routine called after an edit (its result is not
    // used then). -1 from an action ends the menu with -1.
    std::function<int()> routine;
    const std::vector<std::string>* kw = nullptr;  // keyword table of a keyword item
};

// Where the item being run sits; its editor and routine read it (to reprint values).
struct MenuPosition {
    int row = 0;
    int col = 0;
    int current = 0;  // index of the item
};

// Colour codes (0x16 0x01 attribute) of the configurable parts of the form.
struct MenuColours {
    std::string menu_text = std::string("\x16\x01\x03", 3);
    std::string menu_select = std::string("\x16\x01\x1E", 3);
    std::string edit_line = std::string("\x16\x01\x34", 3);
};

struct Menu {
    int item_count = 0;
    int column = 0;  // of the item labels
    std::uint8_t mode_flags = 0;
    int title_message = 0;
    int subtitle_message = 0;          // a line above the items; 0 = none
    std::string note;                  // a line below the items; empty = none
    std::function<int(int)> ins_func;  // list mode: insert at the item index
    std::function<int(int)> del_func;  // list mode: delete the item
    MenuColours colours;
    // Kept as the last run item left it, also after the menu ended.
    MenuPosition position;
};

// Runs the menu on `s_menu` (m_menu->item_count items) from `start`. -1: Esc outside list
// mode, or an action returned -1. 0: an item without editor chosen outside list mode, or Esc
// in list mode. In list mode otherwise the index of the item chosen or handed to ins_func or
// del_func. A precondition that fails ends the program with an assertion.
int run_menu(Menu* m_menu, MenuItem* s_menu, int start);

// Draws item `index` at its place, highlighted or not (routines reprint values with it).
void draw_menu_item(const Menu& m_menu, const MenuItem* s_menu, int index, bool highlighted);

// The screen row of item `index` (the value of a value item starts at column + 16).
int menu_item_row(const Menu& m_menu, int index);

// The first keyword table entry that matches `text` (compared over the entry's length,
// without regard to case): its index, or -1.
int keyword_index(const std::vector<std::string>& kw, const std::string& text);

}  // namespace tk
