// The FOSSIL functions on the link of this run.
#include "term/fossil.h"

#include "host/screen/headless_screen.h"
#include "runtime/program_end.h"
#include "term/diagnostics.h"
#include "term/display.h"
#include "term/fossil_state.h"
#include "term/remote_routines.h"

namespace tk {
namespace {

constexpr std::uint16_t STATUS_UNUSABLE = 0xFFFF;  // the driver answered nonsense

void install_remote_routines() {
    RemoteRoutines& r = remote_routines();
    r.put_string = fossil::put_string;
    r.put_char = fossil::put_char;
    r.get_key = fossil::get_key;
    r.key_ready = fossil::key_ready;
    r.send_string = fossil_send_string;
    r.watchdog = fossil_watchdog;
}

// Standard input and output are the caller: the local routines get a screen nobody sees
// and no console, and whatever still asks the keyboard gets the caller's keys.
void detach_local_console() {
    FossilState& s = fossil_state();
    s.detached_screen = std::make_unique<host::HeadlessScreen>();
    host::install_pc_screen(s.detached_screen.get());
    LocalDevices& devices = local_devices();
    devices.screen = s.detached_screen.get();
    devices.read_key = fossil::get_key;
    devices.read_key_no_echo = fossil::get_key;
    devices.key_waiting = [] { return 0; };
    devices.console_write = [](std::string_view) {};
}

LocalSide host_local_side(const host::Link& link) {
    if (link.caller_on_stdio()) return {};
    const bool terminal = host::local_terminal_present();
    return {terminal, terminal};
}

}  // namespace

FossilState& fossil_state() {
    static FossilState s;
    return s;
}

void lost_carrier() {
    FossilState& s = fossil_state();
    if (s.ending) return;
    s.ending = true;
    end_run(EXIT_LOST_CARRIER);
}

void wait_for_output() {
    while (!(fossil_status() & host::LINK_OUTPUT_EMPTY)) {
    }
}

bool fossil_open() {
    install_remote_routines();
    host::LinkOpen opened = host::open_port(screen().fossil_port, screen().baud);
    if (!opened.link) {
        local_devices().console_write("FOSSIL not installed...\n");
        // Which variable and what the system said: the port's variable unset, the device
        // or descriptor it names not there.
        local_devices().console_write(opened.error + "\n");
        return false;
    }
    LocalSide local = host_local_side(*opened.link);
    return fossil_open(std::move(opened.link), local);
}

// This host's link has one way in, so there is no direct entry to select: the driver's
// identification (function 0x1B) decides nothing here.
bool fossil_open(std::unique_ptr<host::Link> link, LocalSide local) {
    FossilState& s = fossil_state();
    install_remote_routines();
    s.link = std::move(link);
    s.caller_bytes.clear();
    s.local = local;
    s.ending = false;
    if (s.link->caller_on_stdio()) detach_local_console();
    DiagnosticsContext& diag = diagnostics();
    diag.carrier_present = carrier_present;
    diag.remote_send = [](const char* text) { fossil_send_text(text); };
    return true;
}

host::Link* fossil_link() {
    return fossil_state().link.get();
}

std::uint16_t fossil_status() {
    host::Link* link = fossil_link();
    // Without a link nothing can be sent and no carrier is seen.
    std::uint16_t word = link ? link->status() : host::LINK_OUTPUT_EMPTY;
    if (!(word & host::LINK_CARRIER) && (screen().active_flags & DISP_REMOTE)) lost_carrier();
    if (word == STATUS_UNUSABLE) fossil_purge_output();
    return word;
}

bool carrier_present() {
    host::Link* link = fossil_link();
    return link && (link->status() & host::LINK_CARRIER);
}

std::uint16_t fossil_peek() {
    const std::string& taken = fossil_state().caller_bytes;
    if (!taken.empty()) return static_cast<unsigned char>(taken.front());
    host::Link* link = fossil_link();
    return link ? link->peek() : host::LINK_NOTHING_WAITING;
}

void fossil_send(std::uint8_t byte) {
    if (host::Link* link = fossil_link()) link->send(byte);
}

void fossil_send_string(const char* text) {
    for (; *text; ++text)
        fossil_send(static_cast<std::uint8_t>(*text));
    wait_for_output();
}

void fossil_send_text(std::string_view text) {
    for (char c : text) {
        if (c == '\n') fossil_send('\r');
        fossil_send(static_cast<std::uint8_t>(c));
    }
    wait_for_output();
}

void fossil_purge_output() {
    if (host::Link* link = fossil_link()) link->purge_output();
}

void fossil_purge_input() {
    fossil_state().caller_bytes.clear();
    if (host::Link* link = fossil_link()) link->purge_input();
}

void fossil_release() {
    if (host::Link* link = fossil_link()) link->release();
}

void fossil_dtr(bool raise) {
    if (host::Link* link = fossil_link()) link->set_dtr(raise);
}

void fossil_watchdog(bool on) {
    if (host::Link* link = fossil_link()) link->watchdog(on);
}

}  // namespace tk
