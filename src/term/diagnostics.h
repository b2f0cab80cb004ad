// The ways failures are shown: the message line (caller, log file or screen), the error
// line (two highlighted rows, a bell and a wait), catalogue reports with the system's error
// text, and the B-tree engine's failure report.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "text/msg_args.h"

namespace tk {

// What the diagnostics need to know of the run; start-up fills it from the settings.
// The log stream, list mode and prompt row come from run_state(), the screen rows from
// screen().
struct DiagnosticsContext {
    bool log_file_named = false;  // the control file named a log file
    std::string menu_text_colour = "\x16\x01\x03";
    std::string menu_select_colour = "\x16\x01\x1E";
    // The remote link, set when it opens; used while the display runs remote.
    bool (*carrier_present)() = nullptr;
    void (*remote_send)(const char* text) = nullptr;
    // Clock and pause for timed waits; null means the steady clock and a real sleep.
    std::int64_t (*now_ms)() = nullptr;
    void (*sleep_ms)(int ms) = nullptr;
    // Message lines the screen showed after the last key was read: nobody may have seen
    // them yet when the run ends.
    std::vector<std::string> unseen_messages;
};

DiagnosticsContext& diagnostics();

inline constexpr char ERROR_COLOUR[] = "\x16\x01\x4F";  // white on red
inline constexpr char BELL_TEXT[] = "\x07";

// Gives the exit routine its reports: the message line that reports a code and the
// standard-error text of the code from the catalogue.
void install_exit_reports();

// A key was read: the messages on the screen had their chance to be seen.
inline void messages_seen() {
    diagnostics().unseen_messages.clear();
}

// One line to the remote caller (remote with carrier), else the log stream (a log file is
// named), else the screen.
void message_line(const char* text);
// text1, a blank and text2 in white on red with a bell on the prompt row; then a wait of
// `seconds` (keys polled, not shortening it) or, for 0, a wait for Enter. Both rows are
// cleared afterwards.
void error_line(const char* text1, const char* text2, int seconds);
// Catalogue message `number` on the prompt row and, when errno is set, the system's error
// text on the last row; then (not in list mode) a wait for Enter, both rows cleared and the
// cursor put back.
void report_message(int number, MsgArgs args = {});
// The text, ": " and the system's error text, then a line feed (remote or on the screen).
void show_error_text(const char* text);
// "context: <c>, function: <f>" and "<error>" as two lines, remote or on standard error.
void tree_failure_report(const char* context_name, const char* function_name,
                         const char* error_name);

}  // namespace tk
