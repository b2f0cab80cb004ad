// Direct video: cells are stored straight into the text screen as into video memory, a
// linear run of (last_col + 1) cells per row. Ordinary characters leave the hardware
// cursor where it is.
#include <algorithm>
#include <cstring>

#include "term/display.h"
#include "term/routines.h"

namespace tk::direct {

namespace {

constexpr int BELL = 7, BACKSPACE = 8, TAB = 9, LINE_FEED = 10, CARRIAGE_RETURN = 13;

// Index of the cell (row, col) in video memory, both limited to the screen.
int cell_index(int row, int col) {
    const ScreenState& s = screen();
    row = std::clamp(row, 0, static_cast<int>(s.last_row));
    col = std::clamp(col, 0, static_cast<int>(s.last_col));
    return row * (s.last_col + 1) + col;
}

// Stores one cell by its index; cells beyond the screen are dropped.
void store(int index, std::uint8_t ch, std::uint8_t attr) {
    const ScreenState& s = screen();
    int width = s.last_col + 1;
    if (index >= (s.last_row + 1) * width) return;
    local_screen().put_cell(index / width, index % width, ch, attr);
}

std::uint8_t write_attr() {
    return screen().blink_bit | screen().cur_attr;
}

void next_line_if_past_end() {
    ScreenState& s = screen();
    if (s.cur_col > s.last_col) {
        s.cur_col = 0;
        if (++s.cur_row > s.last_row) bios::scroll();
    }
}

}  // namespace

void move_to(int row, int col) {
    ScreenState& s = screen();
    s.cur_row = static_cast<std::int16_t>(row);
    s.cur_col = static_cast<std::int16_t>(col);
    int index = cell_index(row, col);
    local_screen().set_cursor(index / (s.last_col + 1), index % (s.last_col + 1));
}

void put_char(int ch) {
    ScreenState& s = screen();
    if (ch == LINE_FEED || ch == TAB || ch == BELL || ch == BACKSPACE || ch == CARRIAGE_RETURN) {
        bios::put_char(ch);  // the controls act as in the BIOS routine
        return;
    }
    store(cell_index(s.cur_row, s.cur_col), static_cast<std::uint8_t>(ch), write_attr());
    ++s.cur_col;
    next_line_if_past_end();
}

void put_string(const char* text) {
    ScreenState& s = screen();
    int index = cell_index(s.cur_row, s.cur_col);
    std::size_t length = std::strlen(text);
    for (std::size_t i = 0; i < length; ++i)
        store(index + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), write_attr());
    s.cur_col = static_cast<std::int16_t>(s.cur_col + length);
    next_line_if_past_end();
}

void move_clear_eol(int row, int col) {
    ScreenState& s = screen();
    s.cur_row = static_cast<std::int16_t>(row);
    s.cur_col = static_cast<std::int16_t>(col);
    if (col > s.last_col) return;
    int first = cell_index(row, col);
    int last = cell_index(row, s.last_col);
    for (int i = first; i <= last; ++i)
        store(i, ' ', 0x07);
}

void clear_screen() {
    const ScreenState& s = screen();
    int cells = (s.last_row + 1) * (s.last_col + 1);
    for (int i = 0; i < cells; ++i)
        store(i, ' ', 0x07);
    move_to(0, 0);
}

}  // namespace tk::direct
