/*
 * Runs a full-screen menu as one key loop over an array of items. run_menu checks its arguments
 * and hands them to a MenuRun, which draws the form and then, for each key, moves the current
 * index, runs the current item or returns a result. Running an item first records its place in the
 * menu's position, which the editors and the item's routine rely on. The editors work on a copy
 * and store it in the item's variable when editing ends. The row arithmetic in first_row is shared
 * by the drawing, the cursor placing and the editors, so they agree on where an item sits.
 */
#include "term/menu_driver.h"

#include <algorithm>

#include "host/files/dos_case.h"
#include "host/screen/keyboard.h"
#include "runtime/version.h"
#include "term/display.h"
#include "term/line_editor.h"
#include "term/screen_text.h"
#include "text/assertion.h"
#include "text/catalogue.h"

namespace tk {

namespace {

constexpr const char* MODULE = "menudrv";
// A control key arrives as its letter's ASCII code less 64: ^E is 69 - 64 = 5, ^X is 88 - 64 = 24.
constexpr int CTRL_E = 5, CTRL_G = 7, CTRL_V = 22, CTRL_W = 23, CTRL_X = 24, CTRL_Z = 26;
constexpr std::uint8_t HEADER_ATTR = 0x17, HIGHLIGHT_ATTR = 0x1F, HIGHLIGHT_REST_ATTR = 0x1E,
                       VALUE_ATTR = 0x0E;
constexpr const char* EDITOR_HELP = "%sPress return for next selection, Esc when done";

// Either flag keeps the highlight off an item when the menu starts, steps or looks for a hot key.
bool selectable(const MenuItem& item) {
    return (item.flags & (ITEM_TEXT | ITEM_SHOWN_ONLY)) == 0;
}

bool list_mode(const Menu& m) {
    return (m.mode_flags & MENU_LIST) != 0;
}

// Gives up the blank row under the title when the form is tall. With last_row 24 and no subtitle,
// 21 items start at row 2 and end at 22; 22 items start at row 1 and also end at 22, just above
// the help row 23. A subtitle takes one more row.
int first_row(const Menu& m) {
    int row = screen().last_row - 1 < m.item_count + 2 ? 1 : 2;
    if (m.subtitle_message != 0) ++row;
    return row;
}

// The variant must hold the pointer kind that value_type calls for, and the pointer must not be
// null. get_if gives null for another kind, so a 32-bit pointer on a 16-bit item fails here.
bool has_value(const MenuItem& item) {
    switch (item.value_type) {
        case VALUE_NUMBER16:
        case VALUE_YES_NO: {
            auto* p = std::get_if<std::uint16_t*>(&item.v_addr);
            return p && *p;
        }
        case VALUE_NUMBER32: {
            auto* p = std::get_if<std::uint32_t*>(&item.v_addr);
            return p && *p;
        }
        default: {
            auto* p = std::get_if<std::string*>(&item.v_addr);
            return p && *p;
        }
    }
}

// The precondition checks name the condition as the driver's records state it.
void require(bool holds, const char* condition, int line) {
    // The line comes in as an argument because __LINE__ expanded here would name this function and
    // not the check that failed.
    if (!holds) assertion_failed(condition, MODULE, line);
}

void assert_value(const MenuItem* s_menu) {
    require(has_value(*s_menu), "s_menu->v_addr != NULL", __LINE__);
}

// This and the two accessors below dereference without a test, so assert_value has to pass for the
// item first.
std::uint16_t& word16(const MenuItem& item) {
    return **std::get_if<std::uint16_t*>(&item.v_addr);
}
std::uint32_t& word32(const MenuItem& item) {
    return **std::get_if<std::uint32_t*>(&item.v_addr);
}
std::string& text_of(const MenuItem& item) {
    return **std::get_if<std::string*>(&item.v_addr);
}

// Digits from the start, as a DOS program reads a number: the value wraps at the width.
unsigned long read_number(const std::string& text) {
    // Leading blanks are skipped and reading stops at the first other character: "12a" gives 12,
    // and an empty text gives 0. Masking at each digit keeps the result to 32 bits even where
    // unsigned long is wider. The 16-bit caller cuts it further, so 70000 is stored as 70000 -
    // 65536 = 4464.
    unsigned long value = 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = (value * 10 + static_cast<unsigned long>(text[i] - '0')) & 0xFFFFFFFFul;
    return value;
}

// Writes over the row show_help_row uses; the key loop puts the item's own help back on its next
// pass.
void show_editor_help(const Menu& m) {
    display().move_clear_eol(screen().last_row - 1, 0);
    screen_print(EDITOR_HELP, m.colours.menu_text.c_str());
}

void show_help_row(const Menu& m, const MenuItem& item) {
    display().move_clear_eol(screen().last_row - 1, 0);
    if (list_mode(m)) {
        const char* s = m.colours.menu_select.c_str();
        const char* t = m.colours.menu_text.c_str();
        screen_print(" %s-%s) Up       %s+%s) Down      %sINS%s) Add new item   ", s, t, s, t, s,
                     t);
        screen_print(" %sDEL%s) Delete item %sESC%s) quit", s, t, s, t);
    } else {
        const std::string help = msg_text(item.help_message);
        // The message goes through "%s", so a percent sign in it is printed and not taken as a
        // format.
        screen_print("%s%s", m.colours.menu_text.c_str(), help.c_str());
    }
}

void value_editor(const Menu& m, const MenuItem& item) {
    std::string work;
    // A negative width becomes 0 before the cast, which would otherwise turn it into a huge size.
    std::size_t max = static_cast<std::size_t>(std::max(item.width, 0));
    if (item.value_type == VALUE_NUMBER16) {
        work = std::to_string(word16(item));
        // One more than the five digits of 65535; the 32-bit limit of 11 likewise is one more than
        // the ten digits of 4294967295. A smaller item width still wins.
        max = std::min<std::size_t>(max, 6);
    } else if (item.value_type == VALUE_NUMBER32) {
        work = std::to_string(word32(item));
        max = std::min<std::size_t>(max, 11);
    } else {
        work = text_of(item);
    }
    TextField field;
    field.row = m.position.row;
    field.col = m.position.col;
    // The colour is a three-byte code whose last byte is the attribute, and the field wants only
    // that byte. A shorter string falls back to 0x34, the attribute of the default edit_line.
    field.attr =
        m.colours.edit_line.size() >= 3 ? static_cast<std::uint8_t>(m.colours.edit_line[2]) : 0x34;
    edit_text(work, max, field);
    if (item.value_type == VALUE_NUMBER16)
        word16(item) = static_cast<std::uint16_t>(read_number(work));
    else if (item.value_type == VALUE_NUMBER32)
        word32(item) = static_cast<std::uint32_t>(read_number(work));
    else
        text_of(item) = work;
}

void yes_no_editor(const Menu& m, const MenuItem& item) {
    show_editor_help(m);
    // Any nonzero word counts as YES and is stored as 1 at the end, so a 7 becomes 1 even if Esc
    // is the first key.
    std::uint16_t value = word16(item) ? 1 : 0;
    for (;;) {
        display().move_to(m.position.row, m.position.col);
        // Padding to three columns lets "NO" wipe the last letter of "YES".
        screen_print("%s%-3s", m.colours.edit_line.c_str(), value ? "YES" : "NO");
        display().move_to(m.position.row, m.position.col);
        // Every key but Esc flips the value; the variable itself changes only after the loop.
        if (display().get_key() == host::KEY_ESC) break;
        value = value ? 0 : 1;
    }
    word16(item) = value;
}

void keyword_editor(const Menu& m, const MenuItem& item) {
    const std::vector<std::string>& kw = *item.kw;
    const std::size_t width = static_cast<std::size_t>(std::max(item.width, 0));
    // The field is one column wider than the value but stops at the screen edge: width 20 at
    // column 70 with last_col 79 gives min(21, 10) = 10.
    const int shown = std::max(0, std::min(item.width + 1, screen().last_col - m.position.col + 1));
    std::string work = text_of(item).substr(0, width);
    show_editor_help(m);
    for (;;) {
        display().move_to(m.position.row, m.position.col);
        // Padded or cut to exactly the field.
        screen_print("%s%s", m.colours.edit_line.c_str(), data_view(fit(work, shown)).c_str());
        display().move_to(m.position.row, m.position.col);
        // Enter steps to the next keyword, and any other key, Esc included, accepts the one shown.
        if (display().get_key() != host::KEY_ENTER) break;
        if (kw.empty()) continue;
        const int at = keyword_index(kw, work);
        // Wraps after the last entry, and starts at entry 0 when the text matches none: with three
        // keywords, 0 goes to 1, while 2 and -1 go to 0.
        const std::size_t next = at < 0 || static_cast<std::size_t>(at) + 1 >= kw.size()
                                     ? 0
                                     : static_cast<std::size_t>(at) + 1;
        work = kw[next].substr(0, width);
    }
    text_of(item) = work;
}

// The state of one run: the index of the current item, over a menu and items that belong to the
// caller and must outlive the run.
class MenuRun {
  public:
    MenuRun(Menu& m, MenuItem* items) : m_(m), items_(items) {}

    int run(int start) {
        cursor_hide();
        // The inner max keeps the upper bound from dropping below 0, which clamp does not allow.
        // With 10 items a start of 99 becomes 9 and -5 becomes 0; the search below then moves on
        // to an item that can be current.
        current_ = std::clamp(start, 0, std::max(0, m_.item_count - 1));
        while (current_ < m_.item_count && !selectable(items_[current_]))
            ++current_;
        if (current_ >= m_.item_count) current_ = first_selectable();
        draw_all();
        for (;;) {
            show_help_row(m_, items_[current_]);
            display().move_to(row_of(current_), m_.column);
            int key = display().get_key();
            // Typed capitals are lowered so that they compare equal to the lowered first letter of
            // a label below.
            if (key < 256 && key >= 'A' && key <= 'Z') key = host::lower_key(key);
            const int before = current_;
            int result = 0;
            bool ended = false, ran = false;
            switch (key) {
                case CTRL_E:
                case '-':
                case '_':
                case host::KEY_UP:
                    current_ = previous();
                    break;
                case CTRL_X:
                case '+':
                case '=':
                case host::KEY_DOWN:
                    current_ = next();
                    break;
                case CTRL_W:
                case host::KEY_HOME:
                    current_ = first_selectable();
                    break;
                case CTRL_Z:
                case host::KEY_END:
                    current_ = m_.item_count - 1;
                    break;
                case host::KEY_ENTER:
                    ended = run_item(result);
                    ran = true;
                    break;
                case CTRL_V:
                case host::KEY_INS:
                    if (list_mode(m_)) {
                        m_.ins_func(current_);
                        // Returns at once, so no item is read again after the callback, whose own
                        // result is not used. The delete case does the same.
                        return current_;
                    }
                    break;
                case CTRL_G:
                case host::KEY_DEL:
                    if (list_mode(m_)) {
                        m_.del_func(current_);
                        return current_;
                    }
                    break;
                case host::KEY_ESC:
                    return list_mode(m_) ? 0 : -1;
                default: {
                    // The search does not stop at a match, so of two items with the same letter
                    // the later one is run. Characters with a case of their own above, such as '-'
                    // or '+', never get here.
                    int hot = -1;
                    // An item that can never be current is never chosen by its hot key.
                    for (int i = 0; i < m_.item_count; ++i) {
                        const MenuItem& it = items_[i];
                        if ((it.flags & ITEM_HOT_KEY) && selectable(it) && !it.label.empty() &&
                            key < 256 &&
                            host::lower_key(static_cast<unsigned char>(it.label[0])) == key)
                            hot = i;
                    }
                    if (hot < 0) break;
                    // The highlight moves first because run_item works on current_, which this
                    // call sets.
                    move_highlight(before, hot);
                    ended = run_item(result);
                    ran = true;
                    break;
                }
            }
            if (ended) return result;
            // A hot key has already moved the highlight, so only the cursor keys need it done
            // here.
            if (current_ != before && !ran) move_highlight(before, current_);
        }
    }

  private:
    int row_of(int index) const { return first_row(m_) + index; }

    // Falls back to 0 when no item can be current, which is still a valid index because run_menu
    // refuses an empty menu.
    int first_selectable() const {
        for (int i = 0; i < m_.item_count; ++i)
            if (selectable(items_[i])) return i;
        return 0;
    }

    int previous() const {
        if (current_ <= first_selectable()) return m_.item_count - 1;
        int i = current_ - 1;
        // Stops at the first selectable item at the latest, since the current one lies below it.
        while (i > 0 && !selectable(items_[i]))
            --i;
        return i;
    }

    int next() const {
        int i = current_ + 1;
        while (i < m_.item_count && !selectable(items_[i]))
            ++i;
        return i < m_.item_count ? i : first_selectable();
    }

    void move_highlight(int from, int to) {
        if (from == to) return;
        draw_menu_item(m_, items_, from, false);
        current_ = to;
        draw_menu_item(m_, items_, to, true);
    }

    void draw_all() {
        display().clear_screen();
        const std::string title = msg_text(m_.title_message);
        const std::string version = program_version_text();
        // The columns add up to 80: a blank, the title cut or padded to 32, the version
        // right-aligned in 46, and a blank.
        screen_print("%s %-32.32s%46s ", colour_code(HEADER_ATTR).c_str(), title.c_str(),
                     version.c_str());
        if (m_.subtitle_message != 0) {
            display().move_to(first_row(m_) - 1, 0);
            const std::string sub = msg_text(m_.subtitle_message);
            screen_print("%s%s", m_.colours.menu_text.c_str(), sub.c_str());
        }
        for (int i = 0; i < m_.item_count; ++i)
            draw_menu_item(m_, items_, i, i == current_);
        // Leaves one blank row under the items, and drops the note if it would reach the help row.
        // With last_row 24 and items from row 2, 19 items put it on row 22, the last allowed; 20
        // items would need 23, so it is not shown.
        const int note_row = first_row(m_) + m_.item_count + 1;
        if (!m_.note.empty() && note_row <= screen().last_row - 2) {
            display().move_to(note_row, m_.column);
            screen_print("%s%s", m_.colours.menu_text.c_str(), m_.note.c_str());
        }
    }

    // True when the menu ends, with its result in `result`.
    bool run_item(int& result) {
        MenuItem& item = items_[current_];
        // Must be set before an editor or routine runs. Values start 16 columns in because
        // draw_menu_item prints the label in 14 columns followed by a colon and a blank: column 5
        // puts the value at 21.
        m_.position = {row_of(current_), m_.column + 16, current_};
        switch (item.flags & ITEM_KIND_MASK) {
            case ITEM_ACTION:
                // A missing routine counts as 0, and only -1 ends the menu. Afterwards the loop
                // renews just the help row, so a routine that writes over the form has to restore
                // it.
                result = item.routine ? item.routine() : 0;
                return result == -1;
            case ITEM_EDIT:
                assert_value(&item);
                if (item.value_type == VALUE_YES_NO)
                    yes_no_editor(m_, item);
                else
                    value_editor(m_, item);
                break;
            case ITEM_KEYWORD:
                assert_value(&item);
                require(item.kw != nullptr, "s_menu->kw != NULL", __LINE__);
                keyword_editor(m_, item);
                break;
            case ITEM_NO_EDITOR:
                result = list_mode(m_) ? current_ : 0;
                return true;
            // The kinds do not combine: edit and keyword together (0x0C) land here, and Enter does
            // nothing.
            default:
                return false;
        }
        // Runs before the redraw so that a change it makes to the value is shown. The row is then
        // cleared because a shorter value would leave the tail of the old one behind.
        if (item.routine) item.routine();
        display().move_clear_eol(m_.position.row, m_.column);
        draw_menu_item(m_, items_, current_, true);
        return false;
    }

    Menu& m_;
    MenuItem* items_;
    int current_ = 0;
};

}  // namespace

int menu_item_row(const Menu& m_menu, int index) {
    return first_row(m_menu) + index;
}

int keyword_index(const std::vector<std::string>& kw, const std::string& text) {
    // Empty entries are skipped since every text starts with them. The first match wins, so with
    // "NO" ahead of "NONE" the text "NONE" gives 0.
    for (std::size_t i = 0; i < kw.size(); ++i)
        if (!kw[i].empty() && host::starts_with_ignore_case(text, kw[i]))
            return static_cast<int>(i);
    return -1;
}

void draw_menu_item(const Menu& m, const MenuItem* s_menu, int index, bool highlighted) {
    const MenuItem& item = s_menu[index];
    display().move_to(first_row(m) + index, m.column);
    const std::string value_colour = colour_code(VALUE_ATTR);
    // Tested first, so an item with a hot key shows only its label, even if it has a value. The
    // first letter gets its own colour and the rest is cut or padded to 14 columns.
    if (item.flags & ITEM_HOT_KEY) {
        const std::string first = item.label.substr(0, 1);
        const std::string rest = item.label.size() > 1 ? item.label.substr(1) : "";
        screen_print(
            "%s%-1.1s%s%-14.14s",
            highlighted ? colour_code(HIGHLIGHT_ATTR).c_str() : m.colours.menu_select.c_str(),
            first.c_str(),
            highlighted ? colour_code(HIGHLIGHT_REST_ATTR).c_str() : value_colour.c_str(),
            rest.c_str());
        return;
    }
    const std::string label_colour =
        highlighted ? colour_code(HIGHLIGHT_ATTR) : m.colours.menu_text;
    if (item.flags & ITEM_TEXT) {
        screen_print("%s%-14.14s%s", label_colour.c_str(), item.label.c_str(),
                     highlighted ? colour_code(HIGHLIGHT_REST_ATTR).c_str() : value_colour.c_str());
        return;
    }
    // Hot-key and text items have returned by now and need no variable. Any other item needs one,
    // including one that is only shown.
    assert_value(&item);
    switch (item.value_type) {
        case VALUE_NUMBER16:
            screen_print("%s%14s: %s%d", label_colour.c_str(), item.label.c_str(),
                         value_colour.c_str(), word16(item));
            break;
        case VALUE_NUMBER32:
            screen_print("%s%14s: %s%ld", label_colour.c_str(), item.label.c_str(),
                         value_colour.c_str(), static_cast<long>(word32(item)));
            break;
        case VALUE_YES_NO:
            screen_print("%s%14s: %s%s", label_colour.c_str(), item.label.c_str(),
                         value_colour.c_str(), word16(item) ? "YES" : "NO");
            break;
        default:
            screen_print("%s%14s: %s%s", label_colour.c_str(), item.label.c_str(),
                         value_colour.c_str(), data_view(text_of(item)).c_str());
            break;
    }
}

int run_menu(Menu* m_menu, MenuItem* s_menu, int start) {
    require(m_menu != nullptr, "m_menu != NULL", __LINE__);
    require(s_menu != nullptr, "s_menu != NULL", __LINE__);
    if (m_menu->mode_flags & MENU_LIST) {
        // Checked up front because the key loop calls both functions without testing them, and
        // calling an empty std::function throws.
        require(static_cast<bool>(m_menu->ins_func), "m_menu->ins_func != NULL", __LINE__);
        require(static_cast<bool>(m_menu->del_func), "m_menu->del_func != NULL", __LINE__);
    }
    // An empty menu gives the same result as Esc without drawing anything; the loop relies on at
    // least one item being there.
    if (m_menu->item_count <= 0) return list_mode(*m_menu) ? 0 : -1;
    return MenuRun(*m_menu, s_menu).run(start);
}

}  // namespace tk
