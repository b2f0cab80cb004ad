/*
 * Stands in for the real screen and keyboard by filling the display driver table with free
 * functions that forward to the one current terminal. Output lands in a grid of characters with
 * the colour in force when each was written, and key requests are served from a queue filled
 * beforehand. A test queues its keys, runs the code, then reads rows and colours back. Unread keys
 * and requests beyond the script both count as test failures.
 */
#include "editor/fake_terminal.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "term/display.h"

namespace tk::test {

// The driver table holds plain function pointers, which carry no object, so they find the terminal
// through this pointer.
FakeTerminal* FakeTerminal::current = nullptr;

namespace {

FakeTerminal& term() {
    return *FakeTerminal::current;
}

void put_string(const char* text) {
    // Colour codes are taken here as well, for printers that pass them through.
    for (const char* p = text; *p; ++p) {
        // A colour code is three bytes: 0x16, 0x01 and the attribute. At the end of the string the
        // tests stop at the terminator, so a cut-off code is not read past its end.
        if (p[0] == 0x16 && p[1] == 0x01 && p[2]) {
            screen().cur_attr = static_cast<std::uint8_t>(p[2]);
            p += 2;
            continue;
        }
        term().put(static_cast<std::uint8_t>(*p));
    }
}

void put_char(int c) {
    term().put(static_cast<std::uint8_t>(c));
}
int get_key() {
    return term().next_key();
}
int key_ready() {
    // This is 1 or 0, not the number of keys waiting.
    return term().keys_left();
}
void move_to(int r, int c) {
    term().row_ = r;
    term().col_ = c;
    // The shared screen state keeps its own cursor position, so both copies are set together.
    screen().cur_row = static_cast<std::int16_t>(r);
    screen().cur_col = static_cast<std::int16_t>(c);
}
void move_clear_eol(int r, int c) {
    term().clear_to_eol(r, c);
}
void clear_screen() {
    term().clear();
}

}  // namespace

FakeTerminal::FakeTerminal(int rows, int cols)
    : rows_(rows), cols_(cols), chars_(rows * cols, ' '), attrs_(rows * cols, 0x07) {
    current = this;
    // The state is reset before the size is filled in, so nothing from an earlier terminal
    // remains; 25 rows give a last row of 24.
    screen() = ScreenState{};
    screen().last_row = static_cast<std::int16_t>(rows - 1);
    screen().last_col = static_cast<std::int16_t>(cols - 1);
    display() = DisplayDriver{put_string, put_char,       get_key,     key_ready,
                              move_to,    move_clear_eol, clear_screen};
}

FakeTerminal::~FakeTerminal() {
    // Keys left over mean the code stopped reading earlier than the script expected.
    EXPECT_TRUE(keys_.empty()) << keys_.size() << " scripted keys were not read";
    display() = DisplayDriver{};
    current = nullptr;
}

FakeTerminal& FakeTerminal::type(std::string_view text) {
    for (unsigned char c : text)
        keys_.push_back(c);
    return *this;
}

FakeTerminal& FakeTerminal::key(int code) {
    keys_.push_back(code);
    return *this;
}

int FakeTerminal::next_key() {
    if (keys_.empty()) {
        // The script ran out: leave whatever waits for keys (ESC, then "q" to quit).
        if (++keys_after_end_ == 1) ADD_FAILURE() << "the program asked for more keys";
        if (keys_after_end_ > 1000) std::abort();
        return keys_after_end_ % 2 ? 0x1B : 'q';
    }
    int k = keys_.front();
    keys_.pop_front();
    return k;
}

void FakeTerminal::put(std::uint8_t c) {
    if (c == 7) {
        ++bells_;
        return;
    }
    if (c == '\r') {
        col_ = 0;
        return;
    }
    if (c == '\n') {
        col_ = 0;
        if (row_ < rows_ - 1) ++row_;
        return;
    }
    if (c == '\t') {
        // The column moves at least once, so a tab at column 8 goes on to 16. Near the edge it
        // would reach 80 and is held at 79.
        do
            ++col_;
        while (col_ % 8);
        if (col_ >= cols_) col_ = cols_ - 1;
        return;
    }
    if (row_ >= 0 && row_ < rows_ && col_ >= 0 && col_ < cols_) {
        chars_[row_ * cols_ + col_] = c;
        attrs_[row_ * cols_ + col_] = screen().cur_attr;
    }
    // Writing in the last column wraps to the next row. There is no scrolling: on the last row the
    // text goes on from column 0 of that same row.
    if (++col_ >= cols_) {
        col_ = 0;
        if (row_ < rows_ - 1) ++row_;
    }
}

void FakeTerminal::clear_to_eol(int r, int c) {
    row_ = r;
    col_ = c;
    for (int i = c; r >= 0 && r < rows_ && i < cols_; ++i) {
        chars_[r * cols_ + i] = ' ';
        // Cleared cells get 0x07 whatever colour is current.
        attrs_[r * cols_ + i] = 0x07;
    }
}

void FakeTerminal::clear() {
    std::fill(chars_.begin(), chars_.end(), ' ');
    std::fill(attrs_.begin(), attrs_.end(), 0x07);
    row_ = col_ = 0;
}

std::string FakeTerminal::row(int r) const {
    std::string s(chars_.begin() + r * cols_, chars_.begin() + (r + 1) * cols_);
    // For a blank row the search gives npos, and npos + 1 is 0, so the whole string is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::uint8_t FakeTerminal::attr(int r, int c) const {
    return attrs_[r * cols_ + c];
}
char FakeTerminal::ch(int r, int c) const {
    return static_cast<char>(chars_[r * cols_ + c]);
}

std::pair<int, int> FakeTerminal::find(std::string_view text) const {
    for (int r = 0; r < rows_; ++r) {
        // Rows are searched one at a time with their trailing blanks, so text that wraps onto a
        // second row is not found.
        std::string s(chars_.begin() + r * cols_, chars_.begin() + (r + 1) * cols_);
        if (auto c = s.find(text); c != std::string::npos) return {r, static_cast<int>(c)};
    }
    return {-1, -1};
}

}  // namespace tk::test
