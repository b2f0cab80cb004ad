// Installing the display routines: the BIOS ones at start, the final ones once the
// display-mode flags are known.
#include <algorithm>

#include "runtime/exit_hooks.h"
#include "term/display.h"
#include "term/remote_routines.h"
#include "term/routines.h"

namespace tk {

namespace {

// The last text row as the character-generator information reports it, made one of the
// line counts the program knows.
std::int16_t measured_last_row(int rows) {
    // A count between the known sizes is snapped down: 30 rows give 29 and so 24, 44 rows give 42,
    // 51 rows give 49. Above that it passes through, so 60 rows give 59.
    int last = rows > 0 ? rows - 1 : 0;
    if (last < 42) return 24;  // also 0: no character-generator information
    if (last == 43) return 42;
    if (last == 50) return 49;
    return static_cast<std::int16_t>(last);
}

// The last row for the local window as it is now: full_last_row, or fewer rows when the
// window has fewer.
std::int16_t fitted_last_row() {
    const ScreenState& s = screen();
    const int window = local_screen().window_rows();
    if (window <= 0) return s.full_last_row;
    // Below 25 rows the window's own size counts, since snapping to 24 would put the last row
    // outside it: 20 rows give 19, while 40 rows give 24.
    const int room = window < 25 ? window - 1 : measured_last_row(window);
    return static_cast<std::int16_t>(std::max(0, std::min<int>(s.full_last_row, room)));
}

// Replaces the five output pointers together and leaves get_key and key_ready alone, so a local
// selection keeps the key routines already installed.
void install_output(void (*put_string)(const char*), void (*put_char)(int),
                    void (*move_to)(int, int), void (*move_clear_eol)(int, int),
                    void (*clear_screen)()) {
    DisplayDriver& d = display();
    d.put_string = put_string;
    d.put_char = put_char;
    d.move_to = move_to;
    d.move_clear_eol = move_clear_eol;
    d.clear_screen = clear_screen;
}

void install_bios_output() {
    install_output(bios::put_string, bios::put_char, bios::move_to, bios::move_clear_eol,
                   bios::clear_screen);
}

void select_remote(std::uint16_t mode_flags) {
    ScreenState& s = screen();
    const RemoteRoutines& remote = remote_routines();
    s.active_flags = mode_flags;
    // A remote screen is taken as 80 by 25; full_last_row keeps the local value.
    s.last_col = 79;
    s.last_row = 24;
    DisplayDriver& d = display();
    d.put_string = remote.put_string;
    d.put_char = remote.put_char;
    d.get_key = remote.get_key;
    d.key_ready = remote.key_ready;
    if ((mode_flags & DISP_WATCHDOG) && remote.watchdog) remote.watchdog(true);
    if (mode_flags & DISP_AVATAR) {
        d.move_to = avatar::move_to;
        d.move_clear_eol = avatar::move_clear_eol;
        d.clear_screen = avatar::clear_screen;
    } else {
        // Also the choice when neither terminal flag is set. These routines send through
        // display().put_string, which by now is the remote one.
        d.move_to = ansi::move_to;
        d.move_clear_eol = ansi::move_clear_eol;
        d.clear_screen = ansi::clear_screen;
    }
}

bool select_local(std::uint16_t local_flags) {
    ScreenState& s = screen();
    s.active_flags = local_flags;
    s.last_row = s.full_last_row;
    // Later blocks overwrite earlier ones, so with several flags set DISP_DIRECT wins over
    // DISP_BIOS, and that over DISP_ANSI.
    if (local_flags & DISP_ANSI) {
        // A refusal leaves the earlier output routines in place, but active_flags and last_row
        // have already changed.
        if (!ansi_check()) return false;
        install_output(console::put_string, console::put_char, ansi::move_to, ansi::move_clear_eol,
                       ansi::clear_screen);
    }
    if (local_flags & DISP_BIOS) install_bios_output();
    if (local_flags & DISP_DIRECT)
        install_output(direct::put_string, direct::put_char, direct::move_to,
                       direct::move_clear_eol, direct::clear_screen);
    // line_mode and start_rows are last-row numbers, not row counts: 42 asks for 43 lines. Zero
    // asks for no switch.
    if ((local_flags & (DISP_BIOS | DISP_DIRECT)) && s.line_mode != 0 &&
        s.line_mode != s.start_rows) {
        s.lines_switched = true;
        if (s.line_mode == 42) {
            set_lines_43();
        } else {
            set_lines_25();
            s.last_row = 24;
        }
    }
    // The unclipped row must be stored first because fitted_last_row reads it. With 42 stored and
    // a window of 30 rows, last_row becomes 24, yet follow_window_size can return to 42 when the
    // window grows.
    s.full_last_row = s.last_row;
    s.last_row = fitted_last_row();
    return true;
}

}  // namespace

void init_display(const LocalDevices& devices) {
    local_devices() = devices;
    // ansi_check calls display().move_to before the final routines are chosen, so a working set
    // has to be in place from the start.
    install_bios_output();
    display().get_key = bios::get_key;
    display().key_ready = bios::key_ready;

    ScreenState& s = screen();
    s.cur_attr = 0x0F;
    s.active_flags = DISP_BIOS;
    s.baud = 0;
    s.fossil_port = 0;
    const host::PcScreen& pc = local_screen();
    s.last_col = static_cast<std::int16_t>(pc.cols() - 1);
    s.full_last_row = measured_last_row(pc.rows());
    s.start_rows = static_cast<std::uint8_t>(s.full_last_row);
    s.last_row = fitted_last_row();
    s.adapter_flags = pc.colour() ? DISP_BIOS | DISP_COLOUR : 0;

    exit_hooks().cursor_on = cursor_show;
    exit_hooks().restore_line_count = restore_line_mode;
}

// False comes only from a local ANSI selection the operator declined.
bool select_display(std::uint16_t mode_flags, std::uint16_t local_flags) {
    if (!(mode_flags & DISP_REMOTE) || !remote_routines().installed())
        return select_local(local_flags);
    select_remote(mode_flags);
    return true;
}

bool follow_window_size(int min_last_row) {
    ScreenState& s = screen();
    if (s.active_flags & DISP_REMOTE) return false;
    local_screen().flush();  // a flush is where the screen learns of a resize
    // The caller's minimum wins over a smaller window but never exceeds full_last_row: with 24
    // full, a window of 15 rows and a minimum of 20, the result is 20.
    const std::int16_t fitted = std::max<std::int16_t>(
        fitted_last_row(), static_cast<std::int16_t>(std::min<int>(min_last_row, s.full_last_row)));
    if (fitted == s.last_row) return false;
    s.last_row = fitted;
    return true;
}

bool ansi_check() {
    const LocalDevices& devices = local_devices();
    devices.console_write("\033[13;73H");
    int row = 0, col = 0;
    // Only whether a position comes back matters; row and col are not compared with the 13;73 just
    // sent.
    if (!devices.console_cursor_position(row, col)) {
        devices.console_write("\n ANSI.SYS isn't loaded! Continue anyway? ");
        int key = devices.read_key_no_echo();
        if (key != 'Y' && key != 'y') return false;
    }
    display().move_to(1, 1);
    return true;
}

}  // namespace tk
