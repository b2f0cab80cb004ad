// The emulated PC text screen that stands in for the video BIOS and text video memory:
// a grid of cells (CP437 character byte, PC attribute), a cursor with a shape, scrolling,
// and a renderer that keeps the real terminal in step with the grid, sending only the
// cells that changed. Headless screens (tests) have no terminal at all.
#pragma once
#include <cstdint>
#include <string>

namespace tk::host {

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

class PcScreen {
  public:
    virtual ~PcScreen() = default;

    virtual int rows() const = 0;                   // text rows currently shown (25, 43, ...)
    virtual int cols() const = 0;                   // text columns (80 or as measured)
    [[nodiscard]] virtual bool colour() const = 0;  // a colour adapter (CRT port 0x3Dx)
    [[nodiscard]] virtual bool can_show_43()
        const = 0;  // EGA/VGA present and the terminal has 43 rows
    // Rows of the terminal window the grid is shown in, as it is now; 0 when every row of
    // the grid is seen (no window, or a plain stream).
    virtual int window_rows() const { return 0; }

    virtual Cell cell(int row, int col) const = 0;
    // Writes one cell; positions outside the grid are ignored.
    virtual void put_cell(int row, int col, std::uint8_t ch, std::uint8_t attr) = 0;
    // Scrolls the window up by `lines` (0 clears it), filling with blanks in `attr`.
    virtual void scroll_up(int top, int left, int bottom, int right, int lines,
                           std::uint8_t attr) = 0;

    virtual void set_cursor(int row, int col) = 0;
    virtual int cursor_row() const = 0;
    virtual int cursor_col() const = 0;
    // Cursor shape as the BIOS keeps it: start line (bit 5 set = invisible) and end line.
    virtual void set_cursor_shape(std::uint8_t start, std::uint8_t end) = 0;
    virtual std::uint8_t cursor_start() const = 0;
    virtual std::uint8_t cursor_end() const = 0;

    // Sounds the bell (the teletype output's BEL); nothing is written in the grid.
    virtual void bell() {}

    // Switches between 25 and 43 rows; false (and no change) when not possible.
    [[nodiscard]] virtual bool set_rows(int rows) = 0;

    // Brings the real terminal up to date with the grid (no-op when headless).
    virtual void flush() = 0;
    // Forgets what the terminal shows (it was used by another program or resized), so that
    // the next flush draws everything again (no-op when headless).
    virtual void invalidate() {}

    // The run is ending: what the terminal shows is left on a line end of its own (the
    // screen picture below the text written after it, the alternate screen left), and what
    // is written on the grid from now on goes out as a plain text stream. Safe to repeat.
    virtual void leave() { flush(); }

    // An editor run: the picture is drawn on the terminal's alternate screen, where it has
    // one, so that the shell's screen comes back when the run ends (no-op without a terminal).
    virtual void begin_alternate_screen() {}
    // The picture is on the alternate screen: leave() takes it off the terminal.
    [[nodiscard]] virtual bool on_alternate_screen() const { return false; }

    // The characters of one row as text (CP437 bytes), for tests and diagnostics.
    std::string row_text(int row) const;
};

// The screen of this run: the terminal's when standard output is one, a plain-stream
// screen when it is not, or whatever a test installed.
PcScreen& pc_screen();
// Installs a screen (tests); returns the previous one. The caller keeps ownership.
PcScreen* install_pc_screen(PcScreen* screen);
// Flushes the screen of this run when there is one (creates none).
void flush_pc_screen();
// PcScreen::begin_alternate_screen on the screen of this run (created when there is none).
void begin_alternate_screen();
// PcScreen::leave on the screen of this run when there is one (creates none). True when
// that took the picture off the terminal (it was on the alternate screen).
bool leave_pc_screen();

// Forgets the installed screen and drops the run's own one: the next pc_screen() makes it anew.
void reset_pc_screen();

}  // namespace tk::host
