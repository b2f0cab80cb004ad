// The steps of start-up and of the main flow, in the order main runs them. Steps whose
// subsystem is not part of the program yet do nothing.
#pragma once
#include <string>
#include <string_view>

#include "runtime/run_state.h"

namespace tk {

// Raw mode for the run on the terminal, the emulated screen measured, the local display
// routines installed; before anything is printed.
void startup_install_display();
// Makes a failed allocation of the standard library (operator new) end the run with code 1.
void startup_install_out_of_memory_handler();
// Version text, start directory, empty control-file name and BBS root.
void startup_init_run_state(RunState& rs);
// A pass over the command line (1 before the configuration, 2 after it).
void startup_command_line(int argc, char** argv, int pass);
// An editor run at a terminal draws on the terminal's alternate screen (not a -l run).
void startup_choose_screen(const RunState& rs);
// Opens the FOSSIL link when running remote; lowers DTR without carrier locally with -d.
void startup_open_fossil();
void startup_clear_screen();
void startup_print_banner();
// The control file or its cache, the BBS parameter file, the files database and the area
// table.
void startup_read_configuration();
// A remote run without a caller's record gets the rights of a caller of normal level; the
// log and the console say so.
void startup_settle_caller();
// The final display routines for the configured local or remote mode (a line count asked
// for with -2 or -4 has already replaced the control file's in the second command-line
// pass).
void startup_select_display();
// Message language "EN".
void startup_load_language();
void startup_date_formats();

// The editor's screen metrics for the final display and the date format of the settings;
// a local screen with fewer rows or columns than the editor needs, or a terminal that cannot
// place its cursor, ends the run with code 24.
void startup_screen_metrics(RunState& rs);
// Forgets why the screen was refused (the exit text of a run that ended for its size).
void startup_forget_screen_refusal();

}  // namespace tk
