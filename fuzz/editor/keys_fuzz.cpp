// Feeds arbitrary key sequences, as a remote caller could type them, to the line editor
// and to the one-line question on a headless screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "editor/dialogs.h"
#include "host/screen/headless_screen.h"
#include "term/display.h"
#include "term/line_editor.h"
#include "term/local_devices.h"

namespace {

const std::uint8_t* keys = nullptr;
std::size_t keys_left = 0;

// Two bytes per key: a character code, or 256 + scan code when the first byte is 0.
// When the input is used up, Enter ends whatever waits.
int next_key() {
    if (keys_left < 2) return '\r';
    const int key = keys[0] ? keys[0] : 256 + keys[1];
    keys += 2;
    keys_left -= 2;
    return key;
}

void headless_display() {
    static tk::host::HeadlessScreen grid(80, 25, 25);
    tk::LocalDevices devices;
    devices.screen = &grid;
    devices.read_key = next_key;
    devices.key_waiting = [] { return keys_left >= 2 ? 1 : 0; };
    devices.read_key_no_echo = next_key;
    devices.console_write = [](std::string_view) {};
    devices.console_cursor_position = [](int&, int&) { return false; };
    tk::init_display(devices);
    // False only for a declined ANSI check; the routines before it then stay, which serve too.
    (void)tk::select_display(0, tk::DISP_BIOS | tk::DISP_COLOUR);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (headless_display(), true);
    (void)ready;
    if (size < 2) return 0;
    keys = data + 2;
    keys_left = size - 2;
    std::string text(data[0] % 40, 'x');
    tk::TextField field;
    field.row = 5;
    field.col = data[1] % 80;
    const std::size_t max = 1 + data[1] % 512;
    tk::edit_text(text, max, field);
    if (text.size() > max) std::abort();
    static const char types[] = {'c', 'h', 'i'};
    tk::ask(0x1438, types[data[0] % 3], 23, 37, 1 + data[0] % 6);
    return 0;
}
