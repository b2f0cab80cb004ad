// The FOSSIL link: the remote caller's line as the display driver and the rest of the
// program use it. The slot routines in namespace tk::fossil fill the display driver's
// put_string, put_char, get_key and key_ready when running remote; the AVATAR cursor
// routines send through fossil_send_string.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "host/link/link.h"
#include "runtime/exit_codes.h"

namespace tk {

// The local console beside the caller.
struct LocalSide {
    bool keyboard = false;  // local keys are read before the caller's
    bool echo = false;      // what the caller is sent is copied to the local console
};
// Opens the port of screen().fossil_port at screen().baud; prints "FOSSIL not installed...\n"
// on the standard output stream when it cannot be opened. Either way the slot routines are
// made available to select_display. The local side is the sysop's terminal when standard
// input and output are one and not the caller.
[[nodiscard]] bool fossil_open();
// The same with a link already open (tests, tools).
[[nodiscard]] bool fossil_open(std::unique_ptr<host::Link> link, LocalSide local);
// The link of this run, or null.
host::Link* fossil_link();

// The status word; a lost carrier ends the run with exit code 3 while active_flags has the
// remote bit.
std::uint16_t fossil_status();
[[nodiscard]] bool carrier_present();
// The next byte waiting from the caller without taking it, or host::LINK_NOTHING_WAITING.
std::uint16_t fossil_peek();
void fossil_send(std::uint8_t byte);
// Sends the bytes to the caller only and waits until they are out.
void fossil_send_string(const char* text);
// The same with each line feed sent as carriage return and line feed (texts of the
// message line and the error reports).
void fossil_send_text(std::string_view text);
void fossil_purge_output();
void fossil_purge_input();
void fossil_release();
void fossil_dtr(bool raise);
void fossil_watchdog(bool on);

// Start-up with the command line's display-mode flags: when remote, opens the link and
// installs the remote routines (80 x 25, buffers purged, watchdog on with -w); locally
// with -d, lowers DTR when no carrier is present. Also sets the exit routine's FOSSIL steps.
void fossil_startup(std::uint16_t mode_flags);
// The display-mode flags once the configuration is read: the control file's "dtr" also
// has DTR raised at exit.
void fossil_final_mode_flags(std::uint16_t mode_flags);
// The exit routine's steps: purge, release and watchdog off when running remote; DTR up
// again with -d or "dtr".
void fossil_exit_release();
void fossil_exit_raise_dtr();

// A console at the machine for programs the sysop runs (the DOS shell): never the caller's
// line, and none when standard input and output are not a terminal.
[[nodiscard]] bool local_console_available();

namespace fossil {
void put_string(const char* text);
void put_char(int ch);
int get_key();
int key_ready();
}  // namespace fossil

}  // namespace tk
