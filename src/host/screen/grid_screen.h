// The grid logic every emulated screen shares: cells, cursor, cursor shape, scrolling and
// the 25/43-row switch. Screens that show the grid somewhere derive from it.
#pragma once
#include <vector>

#include "host/screen/pc_screen.h"

namespace tk::host {

class GridScreen : public PcScreen {
  public:
    // A grid of cols x rows cells. `max_rows` is what the device can show: 43-row mode is
    // possible only when it is at least 43.
    GridScreen(int cols, int rows, int max_rows);

    int rows() const override { return rows_; }
    int cols() const override { return cols_; }
    [[nodiscard]] bool colour() const override { return true; }
    [[nodiscard]] bool can_show_43() const override { return max_rows_ >= 43; }
    int window_rows() const override { return window_rows_; }
    // The window the grid is seen in has this many rows (0: all of the grid is seen).
    void set_window_rows(int rows) { window_rows_ = rows; }

    Cell cell(int row, int col) const override;
    void put_cell(int row, int col, std::uint8_t ch, std::uint8_t attr) override;
    void scroll_up(int top, int left, int bottom, int right, int lines, std::uint8_t attr) override;

    void set_cursor(int row, int col) override;
    int cursor_row() const override { return cursor_row_; }
    int cursor_col() const override { return cursor_col_; }
    void set_cursor_shape(std::uint8_t start, std::uint8_t end) override;
    std::uint8_t cursor_start() const override { return cursor_start_; }
    std::uint8_t cursor_end() const override { return cursor_end_; }
    [[nodiscard]] bool cursor_visible() const { return (cursor_start_ & 0x20) == 0; }
    void bell() override { ++bells_; }
    int bells() const { return bells_; }  // how often the bell sounded

    // Any row count up to what the device shows (at least 25); 43 needs 43 rows.
    [[nodiscard]] bool set_rows(int rows) override;
    void flush() override {}

  protected:
    const Cell& at(int row, int col) const { return cells_[row * cols_ + col]; }
    void set_max_rows(int rows) { max_rows_ = rows; }

  private:
    int cols_;
    int rows_;
    int max_rows_;
    std::vector<Cell> cells_;
    int cursor_row_ = 0;
    int cursor_col_ = 0;
    std::uint8_t cursor_start_ = 6;
    std::uint8_t cursor_end_ = 7;
    int bells_ = 0;
    int window_rows_ = 0;
};

}  // namespace tk::host
