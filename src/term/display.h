// The display driver table: seven operations through which everything is shown and every
// key is read, the screen state the routines share, and the message printer.
#pragma once
#include <cstdint>

#include "term/local_devices.h"

namespace tk {

struct DisplayDriver {
    void (*put_string)(const char* text) = nullptr;
    void (*put_char)(int ch) = nullptr;
    int (*get_key)() = nullptr;
    int (*key_ready)() = nullptr;
    void (*move_to)(int row, int col) = nullptr;
    void (*move_clear_eol)(int row, int col) = nullptr;
    void (*clear_screen)() = nullptr;
};

// Display-mode flag bits (mode_flags, local_flags, active_flags).
constexpr std::uint16_t DISP_ANSI = 0x0001, DISP_REMOTE = 0x0002, DISP_BIOS = 0x0004,
                        DISP_COLOUR = 0x0008, DISP_DTR = 0x0010, DISP_WATCHDOG = 0x0020,
                        DISP_AVATAR = 0x0040, DISP_FOSSIL_LOCAL = 0x0080, DISP_DIRECT = 0x0100;

struct ScreenState {
    std::int16_t last_col = 79;
    std::int16_t last_row = 24;
    std::int16_t cur_row = 0;
    std::int16_t cur_col = 0;
    std::uint8_t cur_attr = 0x0F;
    std::uint8_t blink_bit = 0;
    std::uint8_t line_mode = 0;    // 0, 24 or 42
    std::uint8_t start_rows = 24;  // last_row measured at start
    std::uint16_t active_flags = DISP_BIOS;
    std::uint16_t fossil_port = 0;
    std::uint16_t baud = 0;
    // Bits init_display found for local_flags: DISP_BIOS | DISP_COLOUR on a colour adapter.
    // Start-up ORs them into the local display flags of the settings.
    std::uint16_t adapter_flags = 0;
    bool lines_switched = false;  // select_display changed the line count
    // last_row on a terminal window with rows enough: what init_display measured or the line
    // mode gave. A local screen in a smaller window lays out only the rows it has.
    std::int16_t full_last_row = 24;
};

DisplayDriver& display();
ScreenState& screen();

// Binds the display to the host's screen, keyboard and console, installs the BIOS routines
// and measures the screen.
void init_display();
// The same on the given devices (tests, fuzzers).
void init_display(const LocalDevices& devices);
// False when the local display is ANSI, the console does not interpret it and the sysop
// declined to go on (see ansi_check): nothing is installed then.
[[nodiscard]] bool select_display(std::uint16_t mode_flags, std::uint16_t local_flags);
// Takes a change of the local terminal window's size: last_row becomes what the window has
// room for (up to full_last_row, not below `min_last_row`). Remote runs keep the caller's
// 80 x 25. True when last_row changed.
[[nodiscard]] bool follow_window_size(int min_last_row);
// Local ANSI: checks that the console interprets ANSI; asks whether to go on when it does
// not; false unless the answer is Y.
[[nodiscard]] bool ansi_check();

// Formats like printf into a 512-byte buffer and interprets the colour, cursor and control
// codes of the result through the display driver.
void screen_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Interprets an already formatted text as screen_print does.
void screen_print_text(const char* text);

// Brings the local terminal up to date with everything printed so far (the screen and the
// console stream), for waits that read no key.
void flush_display();

void cursor_show();
void cursor_hide();
[[nodiscard]] bool cursor_visible();
void set_lines_43();
void set_lines_25();
// At exit: gives the screen back the line count it had at start when select_display changed it.
void restore_line_mode();

}  // namespace tk
