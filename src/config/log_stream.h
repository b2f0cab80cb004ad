// The log file of list mode: opened for appending as the log stream.
#pragma once
#include "config/settings.h"

namespace tk {

// In list mode, opens s.log_file for appending as run_state().log_stream. When it cannot be
// opened the name is shown with the system's error text, released, and standard output
// stays the log stream.
void open_log_stream(Settings& s);

// One line for the log: the open log stream of a -l run, else appended to the log file the
// control file names; nothing without one.
void log_line(const std::string& text);

}  // namespace tk
