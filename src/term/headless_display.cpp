/*
 * Sets up a local colour display on an in-memory screen, once per process; the devices must be
 * installed before the display is selected.
 */
#include "term/headless_display.h"

#include <string_view>

#include "host/screen/headless_screen.h"
#include "term/display.h"
#include "term/local_devices.h"

namespace tk {

void use_headless_display(int (*read_key)()) {
    // Static because the installed devices keep pointing at it after this function returns.
    static host::HeadlessScreen grid(80, 25, 25);
    static bool done = false;
    // A later call's read_key is ignored.
    if (done) return;
    done = true;
    LocalDevices devices;
    devices.screen = &grid;
    devices.read_key = read_key;
    devices.key_waiting = [] { return 0; };
    devices.read_key_no_echo = read_key;
    devices.console_write = [](std::string_view) {};
    devices.console_cursor_position = [](int&, int&) { return false; };
    init_display(devices);
    (void)select_display(0, DISP_BIOS | DISP_COLOUR);  // true: no ANSI check without ANSI
}

}  // namespace tk
