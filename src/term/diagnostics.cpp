#include "term/diagnostics.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "host/screen/console.h"
#include "runtime/exit_hooks.h"
#include "runtime/run_state.h"
#include "term/display.h"
#include "term/screen_text.h"
#include "term/wait_enter.h"
#include "text/catalogue.h"

namespace tk {
namespace {

constexpr int kPollMs = 50;

const char* or_empty(const char* text) {
    return text ? text : "";
}

bool remote_link() {
    return (screen().active_flags & DISP_REMOTE) && diagnostics().remote_send != nullptr;
}

// Plain text without colour codes, to the caller when remote, else through the display.
void send_plain(const char* text) {
    // Before the display routines are installed, put_string is null and the text goes to standard
    // output.
    if (remote_link())
        diagnostics().remote_send(text);
    else if (display().put_string)
        display().put_string(text);
    else
        std::fputs(text, stdout);
}

// A replacement clock must advance across pause_ms(), or the timed wait in error_line() never
// ends.
std::int64_t now_ms() {
    if (diagnostics().now_ms) return diagnostics().now_ms();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void pause_ms(int ms) {
    if (diagnostics().sleep_ms)
        diagnostics().sleep_ms(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void clear_row(int row) {
    display().move_clear_eol(row, 0);
}

}  // namespace

DiagnosticsContext& diagnostics() {
    static DiagnosticsContext context;
    return context;
}

void install_exit_reports() {
    exit_hooks().report_line = message_line;
    exit_hooks().exit_text = msg_exit_text;
    exit_hooks().replay_unseen_messages = [] {
        std::vector<std::string> unseen;
        unseen.swap(diagnostics().unseen_messages);
        for (const std::string& text : unseen)
            screen_print("%s\n", text.c_str());
    };
}

// How many unseen messages are kept for the end of the run.
constexpr std::size_t UNSEEN_KEPT = 20;

void message_line(const char* text) {
    text = or_empty(text);
    const DiagnosticsContext& ctx = diagnostics();
    if (remote_link() && ctx.carrier_present && ctx.carrier_present()) {
        ctx.remote_send(text);
        ctx.remote_send("\n");
    } else if (ctx.log_file_named && run_state().log_stream && run_state().log_stream != stdout) {
        std::fprintf(run_state().log_stream, "%s\n", text);
    } else {
        // The log stream is standard output (no log file open, as in an editor run): that is
        // where the screen writes too, so the line goes through the screen, in its order.
        screen_print("%s\n", text);
        // The last few are what a screen shows: a long run without keys keeps no more.
        std::vector<std::string>& unseen = diagnostics().unseen_messages;
        if (unseen.size() >= UNSEEN_KEPT) unseen.erase(unseen.begin());
        unseen.emplace_back(text);
    }
}

void error_line(const char* text1, const char* text2, int seconds) {
    const int prompt_row = run_state().prompt_row;
    clear_row(prompt_row);
    // The texts name files and folders: data, whoever wrote them.
    const int width = screen().last_col + 1;
    screen_print("%s%s%s %s%s", ERROR_COLOUR, BELL_TEXT, data_text(or_empty(text1), width).c_str(),
                 data_text(or_empty(text2), width).c_str(), diagnostics().menu_text_colour.c_str());
    if (seconds != 0) {
        // Nothing reads a key before the wait ends: the text must be on the screen now.
        flush_display();
        const std::int64_t end = now_ms() + std::int64_t{seconds} * 1000;
        while (now_ms() < end) {
            if (display().key_ready) display().key_ready();
            pause_ms(kPollMs);
        }
    } else {
        clear_row(screen().last_row);
        wait_enter();
    }
    clear_row(prompt_row);
    clear_row(screen().last_row);
}

void report_message(int number, MsgArgs args) {
    const int error = errno;
    const std::int16_t row = screen().cur_row, col = screen().cur_col;
    const char* menu_text = diagnostics().menu_text_colour.c_str();
    (void)msg_fetch(number, args);  // a format error shows the text as far as it got

    const int prompt_row = run_state().prompt_row;
    clear_row(prompt_row);
    screen_print("%s%s%s%s", ERROR_COLOUR, BELL_TEXT,
                 data_text(msg_current_text(), screen().last_col + 1).c_str(), menu_text);
    if (error != 0) {
        clear_row(screen().last_row);
        screen_print("%s%s%s", ERROR_COLOUR, std::strerror(error), menu_text);
    }
    if (run_state().list_mode) return;
    wait_enter();
    clear_row(prompt_row);
    clear_row(screen().last_row);
    display().move_to(row, col);
}

void show_error_text(const char* text) {
    // Taken before send_plain(), whose output may overwrite errno.
    const int error = errno;
    if (text != nullptr && *text != '\0') {
        send_plain(text);
        send_plain(": ");
    }
    send_plain(std::strerror(error));
    send_plain("\n");
}

void tree_failure_report(const char* context_name, const char* function_name,
                         const char* error_name) {
    char first[384];
    // Longer names are cut so that the line holds at most 383 characters.
    std::snprintf(first, sizeof first, "context: %s, function: %s", or_empty(context_name),
                  or_empty(function_name));
    if (remote_link()) {
        const std::string report = std::string(first) + "\n" + or_empty(error_name) + "\n";
        diagnostics().remote_send(report.c_str());
    } else {
        // After what the screen and standard output hold, in their order.
        host::error_output_line(first);
        host::error_output_line(or_empty(error_name));
    }
}

}  // namespace tk
