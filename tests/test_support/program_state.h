// One reset of the program-wide state for every test: each test starts from the state the
// program has when it starts, whatever ran before it in the same process.
#pragma once

namespace tk::test {

// What a start of the program fills from the configuration back to its start values: the
// settings, run state, screen state, the diagnostics' log flag, the BBS parameters, the
// area table and sysfile.dat handle, and injected keys. The display routines stay.
void reset_run_configuration();

// All of reset_run_configuration, and the exit routine registry (with the reports start-up
// installs), display and screen, remote link, diagnostics, dates, area table and sysfile.dat, the
// editor's state and listing, injected keys and write failures back to their start values, and the
// clock free of any fixed test moment.
void reset_program_state();

}  // namespace tk::test
