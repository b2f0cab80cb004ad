// Start-up and the main flow of tarn-kel.
//
// Test hook: with TARN_KEL_TEST_EXIT=<code> in the environment the program, after printing
// its banner, waits for one key (local, or from the caller when remote) and then ends
// through program_exit with that code. The terminal and remote tests use it to end a run
// at a known point with any exit code.
//
// Every end of the run goes through program_exit here: the run's own end (the editor's code),
// an end decided by the driver, the editor or the list generator (which call program_exit
// themselves), and a ProgramEnd thrown by a lower floor that found the run cannot go on.
#include <cstdlib>

#include "check/check_run.h"
#include "config/settings.h"
#include "driver/command_line.h"
#include "driver/configuration_loader.h"
#include "driver/startup.h"
#include "editor/editor_run.h"
#include "host/clock.h"
#include "listgen/database_source.h"
#include "listgen/list_mode.h"
#include "runtime/program_end.h"
#include "runtime/program_exit.h"
#include "runtime/run_state.h"
#include "term/diagnostics.h"
#include "term/display.h"

namespace {

void test_exit_hook() {
    const char* code = std::getenv("TARN_KEL_TEST_EXIT");
    if (!code || !*code) return;
    tk::display().get_key();
    tk::program_exit(std::atoi(code));
}

int run(int argc, char** argv) {
    tk::handle_long_options(argc, argv);
    tk::RunState& rs = tk::run_state();
    if (rs.read_only_start()) tk::check::keep_output_for_report();
    rs.start_time = tk::host::now();
    rs.log_stream = stdout;
    tk::install_exit_reports();
    tk::startup_install_display();
    tk::startup_init_run_state(rs);
    if (argc > 1) tk::startup_command_line(argc, argv, 1);
    tk::startup_choose_screen(rs);
    tk::startup_open_fossil();
    if (!rs.read_only_start()) {
        tk::startup_clear_screen();
        tk::startup_print_banner();
    }
    test_exit_hook();
    tk::startup_read_configuration();
    if (argc > 1) tk::startup_command_line(argc, argv, 2);
    tk::startup_settle_caller();
    tk::startup_select_display();
    tk::startup_load_language();
    tk::startup_date_formats();
    if (rs.read_only_start()) tk::check::run_check();
    if (rs.list_mode) {
        tk::listgen::AreaLineSource source;
        source.load_configuration = tk::load_configuration;
        if (tk::settings().bbs_kind == tk::BBS_KIND_170) {
            source.offer_area = tk::listgen::offer_database_area;
            source.database_in_use = true;
        }
        tk::listgen::run_list_mode(source);
    }
    tk::startup_screen_metrics(rs);
    return tk::run_editor();
}

}  // namespace

int main(int argc, char** argv) {
    tk::startup_install_out_of_memory_handler();
    int code = 0;
    try {
        code = run(argc, argv);
    } catch (const tk::ProgramEnd& end) {
        code = end.code;
    }
    // A step of the exit routine may end the run again with its own code (a re-index that
    // fails): program_exit then goes on with the steps after that one and ends with it.
    for (;;) {
        try {
            tk::program_exit(code);
        } catch (const tk::ProgramEnd& end) {
            code = end.code;
        }
    }
}
