// The FOSSIL steps of start-up and of the exit routine, and the local console check.
#include "runtime/exit_hooks.h"
#include "term/display.h"
#include "term/fossil.h"
#include "term/fossil_state.h"

namespace tk {

void fossil_startup(std::uint16_t mode_flags) {
    FossilState& s = fossil_state();
    s.mode_flags = mode_flags;
    ExitHooks& hooks = exit_hooks();
    hooks.release_fossil = fossil_exit_release;
    hooks.raise_dtr = fossil_exit_raise_dtr;
    ScreenState& screen_state = screen();
    if (mode_flags & DISP_REMOTE) {
        // A link opened before start-up (a tool or test handing in its own) is kept.
        if (!s.link && !fossil_open()) return;
        s.remote = true;
        screen_state.active_flags = mode_flags;
        screen_state.last_col = 79;
        screen_state.last_row = 24;
        fossil_purge_output();
        fossil_purge_input();
        DisplayDriver& d = display();
        d.put_string = fossil::put_string;
        d.put_char = fossil::put_char;
        d.get_key = fossil::get_key;
        d.key_ready = fossil::key_ready;
        if (mode_flags & DISP_WATCHDOG) fossil_watchdog(true);
    } else if (mode_flags & DISP_DTR) {
        // Locally the port is opened only to keep callers off the line while the sysop
        // works; a port that cannot be opened has no DTR to lower.
        if (!s.link) {
            host::LinkOpen opened = host::open_port(screen_state.fossil_port, 0);
            s.link = std::move(opened.link);
        }
        if (s.link && !(fossil_status() & host::LINK_CARRIER)) fossil_dtr(false);
    }
}

void fossil_final_mode_flags(std::uint16_t mode_flags) {
    fossil_state().mode_flags |= mode_flags & DISP_DTR;
}

void fossil_exit_release() {
    const FossilState& s = fossil_state();
    if (!s.remote) return;
    fossil_purge_output();
    fossil_purge_input();
    fossil_release();
    if (s.mode_flags & DISP_WATCHDOG) fossil_watchdog(false);
}

void fossil_exit_raise_dtr() {
    if (fossil_state().mode_flags & DISP_DTR) fossil_dtr(true);
}

bool local_console_available() {
    if (const host::Link* link = fossil_link())
        return !link->caller_on_stdio() && host::local_terminal_present();
    return host::local_terminal_present();
}

}  // namespace tk
