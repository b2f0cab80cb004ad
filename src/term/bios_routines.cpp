// The video BIOS routines: every character is written at the hardware cursor, which is
// moved before and after it.
#include "term/diagnostics.h"
#include "term/display.h"
#include "term/routines.h"

namespace tk::bios {

namespace {

constexpr int BELL = 7, BACKSPACE = 8, TAB = 9, LINE_FEED = 10, CARRIAGE_RETURN = 13;

std::uint8_t write_attr() {
    return screen().blink_bit | screen().cur_attr;
}

}  // namespace

void move_to(int row, int col) {
    local_screen().set_cursor(row, col);
    screen().cur_row = static_cast<std::int16_t>(row);
    screen().cur_col = static_cast<std::int16_t>(col);
}

void scroll() {
    ScreenState& s = screen();
    local_screen().scroll_up(0, 0, s.last_row, s.last_col, 1, 0x07);
    s.cur_row = s.last_row;
}

// Bell, backspace, carriage return and line feed act as the teletype output acts on them;
// every other byte is shown with its glyph.
void put_char(int ch) {
    ScreenState& s = screen();
    if (ch == BELL) {
        local_screen().bell();
        return;
    }
    if (ch == BACKSPACE) {
        if (s.cur_col > 0) --s.cur_col;
    } else if (ch == CARRIAGE_RETURN) {
        s.cur_col = 0;
    } else if (ch == LINE_FEED) {
        s.cur_col = 0;
        if (++s.cur_row > s.last_row) scroll();
    } else if (ch == TAB) {
        do
            ++s.cur_col;
        while (s.cur_col % 8 != 0);
        if (s.cur_col > s.last_col) s.cur_col = s.last_col;
    } else {
        move_to(s.cur_row, s.cur_col);
        local_screen().put_cell(s.cur_row, s.cur_col, static_cast<std::uint8_t>(ch), write_attr());
        if (++s.cur_col > s.last_col) {
            s.cur_col = 0;
            if (++s.cur_row > s.last_row) scroll();
        }
    }
    move_to(s.cur_row, s.cur_col);
}

// As put_char for each byte, but a run of glyphs is written cell by cell and the cursor
// moved once, after it: the cells and the cursor end as they do one byte at a time.
void put_string(const char* text) {
    ScreenState& s = screen();
    host::PcScreen& pc = local_screen();
    const std::uint8_t attr = write_attr();
    bool glyphs = false;
    for (; *text != 0; ++text) {
        const unsigned char ch = static_cast<unsigned char>(*text);
        if (ch == BELL || ch == BACKSPACE || ch == CARRIAGE_RETURN || ch == LINE_FEED ||
            ch == TAB) {
            if (glyphs) move_to(s.cur_row, s.cur_col);
            glyphs = false;
            put_char(ch);
            continue;
        }
        pc.put_cell(s.cur_row, s.cur_col, ch, attr);
        glyphs = true;
        if (++s.cur_col > s.last_col) {
            s.cur_col = 0;
            if (++s.cur_row > s.last_row) scroll();
        }
    }
    if (glyphs) move_to(s.cur_row, s.cur_col);
}

void move_clear_eol(int row, int col) {
    move_to(row, col);
    for (int c = col; c <= screen().last_col; ++c)
        local_screen().put_cell(row, c, ' ', 0x00);
    move_to(row, col);
}

void clear_screen() {
    const ScreenState& s = screen();
    local_screen().scroll_up(0, 0, s.last_row, s.last_col, 0, 0x07);
    move_to(0, 0);
}

int get_key() {
    const int key = local_devices().read_key();
    messages_seen();
    return key;
}

int key_ready() {
    return local_devices().key_waiting();
}

}  // namespace tk::bios
