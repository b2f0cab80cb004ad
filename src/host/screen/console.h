// The console: the controlling terminal in raw mode for the run, restored at every exit,
// and the standard output stream used by the local ANSI display.
#pragma once
#include <csignal>
#include <string>
#include <string_view>

namespace tk::host {

[[nodiscard]] bool stdout_is_terminal();
// Puts the terminal in raw mode and installs the restore handlers (exit, SIGTERM, SIGHUP,
// SIGINT, crash signals). Does nothing when standard input is not a terminal.
void console_raw_begin();
// Restores the terminal settings saved by console_raw_begin (safe to call repeatedly).
void console_restore();
// Hands the terminal back in cooked mode for a child program, and takes it again.
void console_suspend();
void console_resume();

// Terminal size in columns and rows (80 x 25 when it cannot be read).
void terminal_size(int& cols, int& rows);

// Console output for the local ANSI display: bytes as they are, except printable CP437
// characters above 0x7F, which become UTF-8, and LF, which becomes CR LF. What the
// emulated screen has not sent yet goes out first.
void console_write(std::string_view bytes);
void console_flush();
// One line to standard error, after what the emulated screen and standard output still
// hold (so that a pipe or file gets both in the order they were made). It ends in CR LF
// while standard error is a terminal (which may be in raw mode), else in LF.
void error_output_line(std::string_view text);
[[nodiscard]] bool error_output_is_terminal();
// True once after console_write wrote to the terminal (local ANSI output, complaints):
// what the terminal shows is then the console's, not the emulated screen's.
[[nodiscard]] bool console_take_direct_output();
// Asks the terminal for the cursor position (ESC [ 6 n); false when it does not answer
// within a short time. Row and column count from 0. Keys typed meanwhile are kept for
// read_key.
[[nodiscard]] bool console_cursor_position(int& row, int& col);

// ^C handling for long listings: while active, ^C on the terminal sets *flag (and leaves
// the handler installed) instead of arriving as a key. console_break_end hands ^C back to
// the keyboard.
void console_break_begin(volatile std::sig_atomic_t* flag);
void console_break_end();

// The terminal's alternate screen: `enter` is sent now and again when the terminal is taken
// back from a child program; `exit` whenever it is handed over (a child program, the end
// of the run, a signal that ends it). console_alternate_end sends `exit` and forgets both.
void console_alternate_begin(std::string_view enter, std::string_view exit);
void console_alternate_end();

// True once after the terminal was resized or handed back by console_resume (or a stop
// and continue): what it shows is unknown and must be drawn again.
[[nodiscard]] bool console_take_redraw();

// Test support: console output goes into the string instead of standard output.
void console_capture(std::string* sink);

// The console's state back to what a start of the program has (nothing saved, not raw, no
// alternate screen, no capture, handlers to be installed again).
void reset_console_state();

}  // namespace tk::host
