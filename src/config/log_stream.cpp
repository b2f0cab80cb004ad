/*
 * Switches the list-mode log from its current stream to the named file, with standard output as
 * the fallback.
 */
#include "config/log_stream.h"

#include <cerrno>
#include <cstdio>

#include "runtime/run_state.h"
#include "host/paths.h"
#include "term/diagnostics.h"

namespace tk {

void open_log_stream(Settings& s) {
    RunState& run = run_state();
    if (!run.list_mode || s.log_file.empty()) return;
    if (run.log_stream && run.log_stream != stdout) std::fclose(run.log_stream);
    run.log_stream = stdout;
    diagnostics().log_file_named = false;
    auto path = host::host_path(s.log_file);
    std::FILE* f = path ? std::fopen(path->c_str(), "a") : nullptr;
    // With no host path fopen was not called, so the error text needs a code set here.
    if (!path) errno = ENOENT;
    if (!f) {
        show_error_text(s.log_file.c_str());
        s.log_file.clear();
        return;
    }
    run.log_stream = f;
    diagnostics().log_file_named = true;
}

}  // namespace tk
