// The text line count (25 or 43) and the cursor's visibility.
#include "term/display.h"

namespace tk {

namespace {

constexpr std::uint8_t CURSOR_HIDDEN = 0x20;  // bit 5 of the start line

void set_cursor_start(std::uint8_t start) {
    host::PcScreen& pc = local_screen();
    pc.set_cursor_shape(start, pc.cursor_end());
}

}  // namespace

// If 43 rows can't be had, last_row falls back to 24 and the cursor shape stays as it was.
void set_lines_43() {
    host::PcScreen& pc = local_screen();
    if (!pc.can_show_43() || !pc.set_rows(43)) {
        screen().last_row = 24;
        return;
    }
    pc.set_cursor_shape(6, 0);
    screen().last_row = 42;
}

void set_lines_25() {
    host::PcScreen& pc = local_screen();
    (void)pc.set_rows(25);  // every screen has the 25 rows it started with
    pc.set_cursor_shape(11, 13);
}

// Does nothing unless select_local switched the line count, and clearing the flag makes a second
// call harmless. start_rows holds a last row index, so 42 stands for 43 lines.
void restore_line_mode() {
    if (!screen().lines_switched) return;
    if (screen().start_rows == 42)
        set_lines_43();
    else
        set_lines_25();
    screen().lines_switched = false;
}

void cursor_show() {
    set_cursor_start(static_cast<std::uint8_t>(local_screen().cursor_start() & ~CURSOR_HIDDEN));
}

void cursor_hide() {
    set_cursor_start(local_screen().cursor_start() | CURSOR_HIDDEN);
}

bool cursor_visible() {
    return (local_screen().cursor_start() & CURSOR_HIDDEN) == 0;
}

}  // namespace tk
