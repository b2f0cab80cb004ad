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

namespace {

void close_log() {
    RunState& rs = run_state();
    if (rs.log_stream && rs.log_stream != stdout) {
        std::fclose(rs.log_stream);
        rs.log_stream = stdout;
    }
}

}  // namespace

void program_exit(int code) {
    // A step that fails fatally calls program_exit again with its own code: that call goes
    // on with the steps after the failing one (each step runs once) and ends with its code.
    static int next_step = 0;
    RunState& rs = run_state();
    ExitHooks& h = exit_hooks();
    while (next_step < 9) {
        switch (next_step++) {
            case 0:
                run(h.cursor_on);
                break;
            case 1:
                if (code != -1) run(h.reindex_held_areas);
                break;
            case 2:
                if (code > 0) {
                    char text[40];
                    std::snprintf(text, sizeof text, "\nTARN-KEL: exit(%d)\n", code);
                    message_line(text);
                }
                break;
            case 3:
                close_log();
                break;
            case 4:
                run(h.release_fossil);
                break;
            case 5:
                if (!rs.start_directory.empty()) host::dos_chdir(rs.start_directory);
                break;
            case 6:
                if (!rs.list_mode) run(h.restore_line_count);
                break;
            case 7:
                run(h.raise_dtr);
                break;
            case 8:
                run(h.cbexit);
                break;
        }
    }
    finish(code);
}

}  // namespace tk
