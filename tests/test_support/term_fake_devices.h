// A headless PC text screen and fake keyboard and console for driving the display routines
// without a terminal: keys come from a queue, console output is collected in a string.
#pragma once
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "host/screen/pc_screen.h"
#include "term/local_devices.h"

namespace tk::test {

class FakePcScreen : public host::PcScreen {
  public:
    explicit FakePcScreen(int rows = 25, int cols = 80, bool colour = true, bool ega = true)
        : rows_(rows), cols_(cols), colour_(colour), ega_(ega), cells_(rows * cols) {}

    int rows() const override { return rows_; }
    int cols() const override { return cols_; }
    bool colour() const override { return colour_; }
    bool can_show_43() const override { return ega_; }
    int window_rows() const override { return window; }

    host::Cell cell(int row, int col) const override {
        return inside(row, col) ? cells_[row * cols_ + col] : host::Cell{};
    }
    void put_cell(int row, int col, std::uint8_t ch, std::uint8_t attr) override {
        if (inside(row, col)) cells_[row * cols_ + col] = {ch, attr};
    }
    void scroll_up(int top, int left, int bottom, int right, int lines,
                   std::uint8_t attr) override {
        int height = bottom - top + 1;
        if (lines <= 0 || lines > height) lines = height;
        for (int r = top; r <= bottom; ++r)
            for (int c = left; c <= right; ++c)
                put_cell(r, c, r + lines <= bottom ? cell(r + lines, c).ch : ' ',
                         r + lines <= bottom ? cell(r + lines, c).attr : attr);
    }

    void set_cursor(int row, int col) override {
        cursor_row_ = row;
        cursor_col_ = col;
        ++cursor_moves;
    }
    int cursor_row() const override { return cursor_row_; }
    int cursor_col() const override { return cursor_col_; }
    void set_cursor_shape(std::uint8_t start, std::uint8_t end) override {
        start_ = start;
        end_ = end;
    }
    std::uint8_t cursor_start() const override { return start_; }
    std::uint8_t cursor_end() const override { return end_; }

    bool set_rows(int rows) override {
        ++row_switches;
        if (rows == 43 && !ega_) return false;
        rows_ = rows;
        cells_.assign(rows_ * cols_, host::Cell{});
        return true;
    }
    void flush() override {}
    void bell() override { ++bells; }

    // The characters of one row, trailing blanks removed.
    std::string text(int row) const {
        std::string s;
        for (int c = 0; c < cols_; ++c)
            s += static_cast<char>(cell(row, c).ch);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }

    int cursor_moves = 0;
    int row_switches = 0;
    int bells = 0;
    int window = 0;  // rows of the terminal window (0: all rows are seen)

  private:
    bool inside(int row, int col) const {
        return row >= 0 && row < rows_ && col >= 0 && col < cols_;
    }

    int rows_, cols_;
    bool colour_, ega_;
    std::vector<host::Cell> cells_;
    int cursor_row_ = 0, cursor_col_ = 0;
    std::uint8_t start_ = 11, end_ = 13;
};

// The keyboard and console seen by the display routines of a test.
struct FakeConsole {
    static inline std::string output;        // everything written to the console
    static inline std::deque<int> keys;      // keys read, in order (0 when empty)
    static inline bool answers_ansi = true;  // the console reports its cursor position

    static void reset() {
        output.clear();
        keys.clear();
        answers_ansi = true;
    }

    static LocalDevices devices(host::PcScreen& screen) {
        LocalDevices d;
        d.screen = &screen;
        d.read_key = next_key;
        d.key_waiting = [] { return keys.empty() ? 0 : 1; };
        d.read_key_no_echo = next_key;
        d.console_write = [](std::string_view bytes) { output.append(bytes); };
        d.console_cursor_position = [](int& row, int& col) {
            row = 12;
            col = 72;
            return answers_ansi;
        };
        return d;
    }

  private:
    static int next_key() {
        if (keys.empty()) return 0;
        int key = keys.front();
        keys.pop_front();
        return key;
    }
};

}  // namespace tk::test
