#include "runtime/program_exit.h"

#include <cstdio>
#include <cstdlib>

#include "host/files/paths.h"
#include "host/screen/console.h"
#include "host/screen/pc_screen.h"
#include "runtime/exit_hooks.h"
#include "runtime/run_state.h"

namespace tk {
namespace {

void run(void (*hook)()) {
    if (hook) hook();
}

// Puts the terminal back and ends the process; the message goes out after the restore
// so that it stays visible.
[[noreturn]] void finish(int code) {
    host::leave_pc_screen();  // what the screen wrote ends with a line end
    host::console_restore();
    for (const RunState::ExitNote& note : run_state().exit_notes) {
        if (note.standard_output)
            std::printf("%s\n", note.text.c_str());
        else
            host::error_output_line(note.text);
    }
    std::fflush(stdout);
    const ExitHooks& h = exit_hooks();
    if (const char* text = h.exit_text ? h.exit_text(code) : nullptr) host::error_output_line(text);
    std::exit(code & 0xFF);  // -1 ends with status 255
}

void close_log() {
    RunState& rs = run_state();
    if (rs.log_stream && rs.log_stream != stdout) {
        std::fclose(rs.log_stream);
        rs.log_stream = stdout;
    }
}

// The steps in their order.
enum Step {
    STEP_CURSOR_ON,
    STEP_REINDEX,
    STEP_REPORT_CODE,
    STEP_CLOSE_LOG,
    STEP_RELEASE_FOSSIL,
    STEP_START_DIRECTORY,
    STEP_LINE_COUNT,
    STEP_RAISE_DTR,
    STEP_CBEXIT,
    STEP_COUNT
};

}  // namespace

ExitHooks& exit_hooks() {
    static ExitHooks hooks;
    return hooks;
}

namespace {

// The next step of the exit sequence (each runs once, whichever call reaches it).
int& next_exit_step() {
    static int step = STEP_CURSOR_ON;
    return step;
}

}  // namespace

void reset_exit_steps() {
    next_exit_step() = STEP_CURSOR_ON;
}

void program_exit(int code) {
    // A step that fails fatally calls program_exit again with its own code: that call goes
    // on with the steps after the failing one (each step runs once) and ends with its code.
    int& next_step = next_exit_step();
    RunState& rs = run_state();
    ExitHooks& h = exit_hooks();
    while (next_step < STEP_COUNT) {
        switch (next_step++) {
            case STEP_CURSOR_ON:
                run(h.cursor_on);
                // From here on the screen's text goes below its picture, as lines.
                if (host::leave_pc_screen()) run(h.replay_unseen_messages);
                break;
            case STEP_REINDEX:
                if (code != EXIT_DATABASE_FATAL) run(h.reindex_held_areas);
                break;
            case STEP_REPORT_CODE:
                if (code > 0 && h.report_line) {
                    char text[40];
                    std::snprintf(text, sizeof text, "\nTARN-KEL: exit(%d)\n", code);
                    h.report_line(text);
                }
                break;
            case STEP_CLOSE_LOG:
                close_log();
                break;
            case STEP_RELEASE_FOSSIL:
                run(h.release_fossil);
                break;
            case STEP_START_DIRECTORY:
                // The exit goes on in whatever folder it is in when the first is gone.
                if (!rs.start_directory.empty()) (void)host::dos_chdir(rs.start_directory);
                break;
            case STEP_LINE_COUNT:
                if (!rs.list_mode && !rs.read_only_start()) run(h.restore_line_count);
                break;
            case STEP_RAISE_DTR:
                run(h.raise_dtr);
                break;
            case STEP_CBEXIT:
                run(h.cbexit);
                break;
        }
    }
    finish(code);
}

}  // namespace tk
