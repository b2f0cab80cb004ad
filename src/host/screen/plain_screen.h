// The screen of a run whose standard output is not a terminal (a cron job running -l):
// the grid is kept as usual, and what is written on it goes out as a plain text stream,
// one line of text per screen row written, without cursor movement or colours. A row
// goes out when writing moves on to another row, with its trailing blanks cut, so that
// fields cleared or rewritten in place leave a clean log. Text that runs past the last
// column and on at the start of the next row (the teletype wrapping it) stays one line:
// the stream is not cut at the screen's width.
#pragma once
#include <string>

#include "host/screen/grid_screen.h"

namespace tk::host {

class PlainScreen : public GridScreen {
  public:
    // Output goes to `sink` when one is given (tests), else to standard output. The grid is
    // 80 x 25 unless given (a terminal's screen going on as a stream keeps its size).
    explicit PlainScreen(std::string* sink = nullptr, int cols = 80, int rows = 25);
    ~PlainScreen() override;

    void put_cell(int row, int col, std::uint8_t ch, std::uint8_t attr) override;
    void scroll_up(int top, int left, int bottom, int right, int lines, std::uint8_t attr) override;
    void set_cursor(int row, int col) override;
    // Sends the current row as far as it is written (a prompt waiting for a key).
    void flush() override;
    // Ends the line being written, so that the stream ends with a line end.
    void leave() override;

  private:
    void end_line();
    void emit(std::string_view cp437_text);
    void write_out(const std::string& text);

    std::string* sink_;
    int row_ = 0;           // the screen row the current line belongs to; -1 scrolled off
    std::string line_;      // CP437 characters of the current line
    std::size_t sent_ = 0;  // how much of line_ has gone out already
    bool ended_ = false;    // a flush ended the line of row_ already (blank rows still count)
    // The last cell written was the last column of row_ and the cursor went on to the start
    // of the next row: a cell written there continues the line.
    bool wrap_pending_ = false;
    std::size_t wrapped_ = 0;  // columns of line_ before row_'s own (rows wrapped onto it)
};

}  // namespace tk::host
