// The log file of list mode: opened for appending as the log stream.
#pragma once
#include "config/settings.h"

namespace tk {

// In list mode, opens s.log_file for appending as run_state().log_stream. When it cannot be
// opened the name is shown with the system's error text, released, and standard output
// stays the log stream.
void open_log_stream(Settings& s);

}  // namespace tk
