// The remote slot routines: output to the caller with its local copy, keys from the local
// keyboard first and then from the caller.
#include "host/console.h"
#include "host/keyboard.h"
#include "term/display.h"
#include "term/fossil.h"
#include "term/fossil_state.h"

namespace tk::fossil {
namespace {

constexpr int KEY_WAIT_MS = 100;  // longest wait between looks at the carrier
constexpr int ASCII_DEL = 0x7F;

void echo(std::string_view bytes) {
    if (fossil_state().local.echo) local_devices().console_write(bytes);
}

}  // namespace

void put_string(const char* text) {
    echo(text);
    fossil_send_text(text);
}

void put_char(int ch) {
    const char byte = static_cast<char>(ch);
    fossil_send_text(std::string_view(&byte, 1));
    echo(std::string_view(&byte, 1));
}

// Between looks it waits on the line and the local keyboard together, so that neither is
// polled in a busy loop.
int get_key() {
    const FossilState& s = fossil_state();
    if (s.local.echo) host::console_flush();  // the local copy is complete while we wait
    for (;;) {
        if (!carrier_present()) {
            lost_carrier();
            return host::KEY_ESC;  // only when the run is already ending for the lost carrier
        }
        const LocalDevices& devices = local_devices();
        if (s.local.keyboard && devices.key_waiting()) return devices.read_key();
        if (fossil_peek() != host::LINK_NOTHING_WAITING) {
            int byte = s.link->receive();
            // Most terminals send DEL for their Backspace key; the editor knows ^H.
            if (byte == ASCII_DEL) return host::KEY_BACKSPACE;
            if (byte >= 0) return byte;
        } else if (s.link) {
            s.link->wait_input(KEY_WAIT_MS, s.local.keyboard ? 0 : -1);
        }
    }
}

int key_ready() {
    host::Link* link = fossil_link();
    return link && (link->status() & host::LINK_DATA_WAITING) ? 1 : 0;
}

}  // namespace tk::fossil
