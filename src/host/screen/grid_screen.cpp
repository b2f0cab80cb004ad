/*
 * Keeps the screen as one row-major array, where a cell sits at row * cols_ + col. Single-cell
 * access outside the grid reads as a default cell or writes nothing, and scrolls are clipped to
 * the grid, while the cursor is kept as given. The width is fixed at construction; set_rows
 * changes the height.
 */
#include "host/screen/grid_screen.h"

#include <algorithm>

namespace tk::host {

GridScreen::GridScreen(int cols, int rows, int max_rows)
    : cols_(std::max(cols, 1)),
      rows_(std::max(rows, 1)),
      max_rows_(max_rows),
      cells_(static_cast<std::size_t>(cols_) * rows_) {}

Cell GridScreen::cell(int row, int col) const {
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return {};
    return at(row, col);
}

void GridScreen::put_cell(int row, int col, std::uint8_t ch, std::uint8_t attr) {
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return;
    cells_[row * cols_ + col] = Cell{ch, attr};
}

void GridScreen::scroll_up(int top, int left, int bottom, int right, int lines, std::uint8_t attr) {
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, rows_ - 1);
    right = std::min(right, cols_ - 1);
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    if (lines <= 0 || lines > height) lines = height;
    const Cell blank{' ', attr};
    for (int r = top; r <= bottom; ++r) {
        Cell* dst = &cells_[r * cols_];
        if (r + lines <= bottom) {
            const Cell* src = &cells_[(r + lines) * cols_];
            std::copy(src + left, src + right + 1, dst + left);
        } else {
            std::fill(dst + left, dst + right + 1, blank);
        }
    }
}

void GridScreen::set_cursor(int row, int col) {
    cursor_row_ = row;
    cursor_col_ = col;
}

void GridScreen::set_cursor_shape(std::uint8_t start, std::uint8_t end) {
    cursor_start_ = start;
    cursor_end_ = end;
}

bool GridScreen::set_rows(int rows) {
    // Up to 25 rows pass whatever max_rows_ is.
    if (rows < 1 || (rows > 25 && rows > max_rows_)) return false;
    // With cols_ unchanged, the remaining rows keep their place; added ones hold default cells.
    cells_.resize(static_cast<std::size_t>(cols_) * rows);
    rows_ = rows;
    return true;
}

}  // namespace tk::host
