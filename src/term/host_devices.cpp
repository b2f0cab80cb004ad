// Binds the display to the host layer. Kept apart so that code driving its own devices
// (tests, fuzzers) does not need the host's terminal.
#include "host/screen/console.h"
#include "host/screen/keyboard.h"
#include "host/screen/pc_screen.h"
#include "term/display.h"

namespace tk {

LocalDevices host_local_devices() {
    LocalDevices d;
    d.screen = &host::pc_screen();
    d.read_key = host::read_key;
    d.key_waiting = host::key_waiting;
    d.read_key_no_echo = host::read_key_no_echo;
    d.console_write = host::console_write;
    d.console_cursor_position = host::console_cursor_position;
    d.console_flush = host::console_flush;
    return d;
}

void init_display() {
    init_display(host_local_devices());
}

}  // namespace tk
