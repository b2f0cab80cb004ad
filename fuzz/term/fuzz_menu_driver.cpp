// Any keys on a small form of the menu driver: the first byte gives the number of items
// (1 to 4), the next four their flags and value types; then two bytes per key (a character,
// or 256 + scan code when the first is 0). When the keys run out Esc ends the form. The
// highlight must stay on the form's items and every value within its field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/screen/headless_screen.h"
#include "term/display.h"
#include "term/local_devices.h"
#include "term/menu_driver.h"

namespace {

const std::uint8_t* keys = nullptr;
std::size_t keys_left = 0;

int next_key() {
    if (keys_left < 2) return 0x1B;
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
    if (size < 5) return 0;
    const int count = 1 + data[0] % 4;
    static const char* labels[] = {"Help", "other", "Hot", "quit"};
    static const std::vector<std::string> kw{"Twit", "Normal", "Sysop"};
    std::uint16_t words[4] = {1, 0, 7, 65535};
    std::uint32_t longs[4] = {100000, 0, 1, 4294967295u};
    std::string texts[4] = {"a", "", "name", "Normal"};
    std::vector<tk::MenuItem> items;
    tk::Menu menu;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t b = data[1 + i];
        tk::MenuItem item;
        item.label = labels[i];
        item.flags = static_cast<std::uint8_t>(b & 0x3F);
        item.width = 1 + (b >> 6) * 6;
        const int type = (b >> 6) & 3;
        if ((item.flags & tk::ITEM_KIND_MASK) == tk::ITEM_KEYWORD) {
            item.v_addr = &texts[i];
            item.kw = &kw;
        } else if (type == 1 || type == 2) {
            item.value_type = type == 1 ? tk::VALUE_NUMBER16 : tk::VALUE_YES_NO;
            item.v_addr = &words[i];
        } else if (type == 3) {
            item.value_type = tk::VALUE_NUMBER32;
            item.v_addr = &longs[i];
        } else {
            item.v_addr = &texts[i];
        }
        item.routine = [&menu, count] {
            if (menu.position.current < 0 || menu.position.current >= count) std::abort();
            return 0;
        };
        items.push_back(item);
    }
    menu.item_count = count;
    menu.column = 2;
    menu.title_message = 0x14A0;
    keys = data + 5;
    keys_left = size - 5;
    tk::run_menu(&menu, items.data(), data[0] >> 2);
    if (menu.position.current < 0 || menu.position.current >= count) std::abort();
    return 0;
}
