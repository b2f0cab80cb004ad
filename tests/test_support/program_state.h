// One reset of the program-wide state for every test: each test starts from the state the
// program has when it starts, whatever ran before it in the same process.
#pragma once
#include <ctime>
#include <optional>

namespace tk::test {

// The moment TK_TEST_NOW names (local time, YYYY-MM-DDTHH:MM:SS), if it is set: the suite
// runs again at other dates with it, to find tests that hold only on the day they were written.
std::optional<std::time_t> moment_from_environment();

// What a start of the program fills from the configuration back to its start values: the
// settings, run state, screen state, the diagnostics' log flag, the BBS parameters, the
// area table and sysfile.dat handle, and injected keys. The display routines stay.
void reset_run_configuration();

// Everything the process keeps (reset_process_state, driver/process_state.h) back to its start
// values, the write and host-call faults cleared, and the clock at the moment of TK_TEST_NOW
// (free of any fixed moment when that is not set).
void reset_program_state();

}  // namespace tk::test
