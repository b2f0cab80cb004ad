#include "driver/startup.h"

#include <cstdio>
#include <ctime>
#include <new>

#include "areas/area.h"
#include "areas/last_user.h"
#include "btree/cbtree.h"
#include "config/settings.h"
#include "driver/command_line.h"
#include "driver/configuration_loader.h"
#include "editor/editor_metrics.h"
#include "host/files/paths.h"
#include "host/screen/console.h"
#include "host/screen/keyboard.h"
#include "host/screen/pc_screen.h"
#include "host/screen/terminal_caps.h"
#include "runtime/exit_hooks.h"
#include "runtime/program_exit.h"
#include "term/display.h"
#include "term/fossil.h"
#include "text/catalogue.h"
#include "text/dates.h"

namespace tk {
namespace {

// A terminal that closes or an input that ends gives no more keys: after the keyboard has
// answered a few times with ESC, the run ends.
void end_of_input() {
    host::error_output_line("tarn-kel: keyboard input has ended");
    program_exit(EXIT_NORMAL);
}

// Why the local screen cannot take the editor; null when it can.
const char* screen_refusal(int terminal_cols) {
    if (host::stdout_is_terminal() && !host::terminal_caps().cursor_addressing)
        return "The terminal (TERM) cannot place the cursor: the editor needs one that can.";
    if (screen().last_row + 1 < EDITOR_MIN_ROWS)
        return "The terminal window is too small for the editor: it needs at least 13 rows.";
    if (terminal_cols < EDITOR_MIN_COLS)
        return "The terminal window is too narrow for the editor: it needs at least 80 columns.";
    return nullptr;
}

const char* screen_refusal_text = nullptr;

const char* exit_text_with_screen_size(int code) {
    if (code == EXIT_SCREEN_TOO_SMALL && screen_refusal_text) return screen_refusal_text;
    return msg_exit_text(code);
}
static_assert(EDITOR_MIN_ROWS == 13 && EDITOR_MIN_COLS == 80,
              "the texts above name the fewest rows and columns");

}  // namespace

void startup_install_out_of_memory_handler() {
    std::set_new_handler([] { program_exit(EXIT_NO_MEMORY); });
}

void startup_install_display() {
    host::console_raw_begin();
    host::keyboard_on_end_of_input(end_of_input);
    init_display();
    settings().local_flags |= screen().adapter_flags;
}

void startup_init_run_state(RunState& rs) {
    rs.current_area = -1;
    rs.control_file.clear();
    rs.version_text = program_version_text();
    rs.start_directory = host::current_directory();
    if (rs.start_directory.back() != '/' && rs.start_directory.back() != '\\')
        rs.start_directory += '/';
    rs.bbs_root.clear();
    // The exit routine's last look at the engine: a failure there has nobody left to tell.
    exit_hooks().cbexit = [] { (void)cbexit(); };
}

void startup_command_line(int argc, char** argv, int pass) {
    parse_command_line(argc, argv, pass);
}
void startup_choose_screen(const RunState& rs) {
    if (!rs.list_mode && !rs.read_only_start()) host::begin_alternate_screen();
}

void startup_open_fossil() {
    fossil_startup(settings().mode_flags);
}

void startup_clear_screen() {
    if (display().clear_screen) display().clear_screen();
}

void startup_print_banner() {
    screen_print("TARN File Area Manager v0.%d %s %s\n", PROGRAM_VERSION, __DATE__, __TIME__);
    screen_print("Linux edition, keeping the file areas of a Tarn BBS in order.\n");
}

void startup_read_configuration() {
    load_configuration();
}
void startup_settle_caller() {
    if (!settle_remote_caller_level()) return;
    const std::string note =
        "tarn-kel: remote run without a caller's record (-t or -u): the caller has normal "
        "level (0x50)";
    // The log: the open log stream of a -l run, else the file the control file names.
    RunState& run = run_state();
    if (run.log_stream && run.log_stream != stdout) {
        std::fprintf(run.log_stream, "%s\n", note.c_str());
        std::fflush(run.log_stream);
    } else if (!settings().log_file.empty()) {
        auto path = host::host_path(settings().log_file);
        if (std::FILE* log = path ? std::fopen(path->c_str(), "a") : nullptr) {
            std::fprintf(log, "%s\n", note.c_str());
            std::fclose(log);
        }
    }
    // The console: at once when standard error is no terminal (a door's log), else after
    // the run, where the screen no longer covers it.
    if (host::error_output_is_terminal())
        run.exit_notes.push_back({note, false});
    else
        host::error_output_line(note);
}

void startup_select_display() {
    if (!select_display(settings().mode_flags, settings().local_flags))
        program_exit(EXIT_ANSI_NOT_LOADED);
    fossil_final_mode_flags(settings().mode_flags);
}
void startup_load_language() {
    msg_language("EN");
}
void startup_date_formats() {
    init_dates();
}

// The editor needs a few rows. A caller's screen is always 80 x 25, whatever the local
// window: only a local run ends here.
void startup_forget_screen_refusal() {
    screen_refusal_text = nullptr;
}

void startup_screen_metrics(RunState& rs) {
    if (!(screen().active_flags & DISP_REMOTE)) {
        int cols = EDITOR_MIN_COLS, rows = 0;
        if (host::stdout_is_terminal()) host::terminal_size(cols, rows);
        if ((screen_refusal_text = screen_refusal(cols))) {
            exit_hooks().exit_text = exit_text_with_screen_size;
            program_exit(EXIT_SCREEN_TOO_SMALL);
        }
    }
    // The editor's run takes the metrics again from the same screen; here the prompt row is set.
    compute_screen_metrics(rs, screen().last_row, screen().last_col, settings().date_format);
}

}  // namespace tk
