// The screen of a run on a terminal: the grid plus a renderer that keeps the terminal in
// step with it, sending only the cells that changed (CP437 glyphs as UTF-8, attributes as
// 16-colour SGR, blink as SGR 5) and the cursor's place and visibility.
//
// When the console writes to the terminal directly (local ANSI output), the grid stands
// back: only the cursor's visibility is sent, until the grid changes again and is drawn
// anew as a whole.
//
// The grid is never smaller than 80 x 25. A smaller terminal shows the top-left part of it
// that fits (the display lays its screens out on the rows the window has, window_rows());
// the rest is kept and appears when the terminal grows.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "host/screen/grid_screen.h"
#include "host/screen/plain_screen.h"
#include "host/screen/terminal_caps.h"

namespace tk::host {

class TerminalScreen : public GridScreen {
  public:
    // A screen for a terminal of term_cols x term_rows that can do what `caps` says. Output
    // goes to `sink` when one is given (tests), else to standard output.
    TerminalScreen(int term_cols, int term_rows, std::string* sink = nullptr,
                   TerminalCaps caps = {});

    void put_cell(int row, int col, std::uint8_t ch, std::uint8_t attr) override;
    void set_cursor(int row, int col) override;
    void scroll_up(int top, int left, int bottom, int right, int lines, std::uint8_t attr) override;
    [[nodiscard]] bool set_rows(int rows) override;
    void bell() override;
    void flush() override;
    void invalidate() override;
    // Puts the terminal's cursor at the start of the line below the last row with
    // something on it (the picture stays as it is); later output is a plain stream.
    void leave() override;
    [[nodiscard]] bool on_alternate_screen() const override { return on_alternate_ && !stream_; }
    // Draws on the terminal's alternate screen from the next flush on, when it has one.
    void begin_alternate_screen() override;

    // The terminal changed size: what fits is drawn again at the next flush.
    void resize_terminal(int term_cols, int term_rows);

  private:
    void render(std::string& out);
    void render_cursor_visibility(std::string& out);
    void set_terminal_cursor_visible(std::string& out, bool visible);
    void move_terminal_cursor(std::string& out, int row, int col);
    void flush_if_due();
    void write_out(const std::string& out);
    void move_below_picture(std::string& out);

    std::string* sink_;
    int term_cols_;
    int term_rows_;
    std::vector<Cell> shown_;  // what the terminal shows, valid unless full_redraw_
    bool full_redraw_ = true;
    bool grid_changed_ = false;           // cells written since the last flush
    bool console_owns_terminal_ = false;  // the console wrote it since the grid last changed
    int term_row_ = -1;                   // where the terminal's cursor is; -1 when unknown
    int term_col_ = -1;
    int term_attr_ = -1;  // the attribute of the terminal's SGR state; -1 when unknown
    int term_cursor_visible_ = -1;
    int bells_due_ = 0;           // bells to send at the next flush, after what the grid shows
    std::int64_t last_flush_ns_;  // on the coarse monotonic clock
    std::unique_ptr<PlainScreen> stream_;  // after leave(): where the grid's text goes
    TerminalCaps caps_;
    bool term_acs_ = false;          // the terminal is in its alternate character set
    bool alternate_wanted_ = false;  // begin_alternate_screen was called
    bool on_alternate_ = false;      // drawing on the alternate screen
};

// The SGR sequence that selects a PC attribute.
std::string sgr_for_attribute(std::uint8_t attr);

}  // namespace tk::host
