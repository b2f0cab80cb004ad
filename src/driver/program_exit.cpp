#include "driver/program_exit.h"

#include <cstdio>
#include <cstdlib>

#include "driver/exit_hooks.h"
#include "driver/run_state.h"
#include "host/console.h"
#include "host/paths.h"
#include "host/pc_screen.h"
#include "text/catalogue.h"
#include "text/diagnostics.h"

namespace tk {
namespace {

void run(void (*hook)()) {
    if (hook) hook();
}

// Puts the terminal back and ends the process; the message goes out after the restore
// so that it stays visible.
[[noreturn]] void finish(int code) {
    host::flush_pc_screen();
    host::console_restore();
    if (const char* text = msg_exit_text(code)) {
        std::fputs(text, stderr);
        std::fputs("\r\n", stderr);
        std::fflush(stderr);
    }
    std::exit(code & 0xFF);  // -1 ends with status 255
}

}  // namespace

ExitHooks& exit_hooks() {
    static ExitHooks hooks;
    return hooks;
}

void program_exit(int code) {
    // A step that fails fatally calls program_exit again: the steps are not run twice,
    // the terminal is still restored and the later code reported.
    static bool exiting = false;
    if (exiting) finish(code);
    exiting = true;

    RunState& rs = run_state();
    ExitHooks& h = exit_hooks();
    run(h.cursor_on);
    if (code != -1) run(h.reindex_held_areas);
    if (code > 0) {
        char text[40];
        std::snprintf(text, sizeof text, "\nTARN-KEL: exit(%d)\n", code);
        message_line(text);
    }
    if (rs.log_stream && rs.log_stream != stdout) {
        std::fclose(rs.log_stream);
        rs.log_stream = stdout;
    }
    run(h.release_fossil);
    if (!rs.start_directory.empty()) host::dos_chdir(rs.start_directory);
    if (!rs.list_mode) run(h.restore_line_count);
    run(h.raise_dtr);
    run(h.cbexit);
    finish(code);
}

}  // namespace tk
