/*
 * Keeps the log: in list mode one stream stays open and falls back to standard output, while
 * otherwise log_line opens and closes the named file for each line.
 */
#include "config/log_stream.h"

#include <cerrno>
#include <cstdio>

#include "host/files/paths.h"
#include "runtime/run_state.h"
#include "term/diagnostics.h"

namespace tk {

void open_log_stream(Settings& s) {
    RunState& run = run_state();
    if (!run.list_mode || s.log_file.empty()) return;
    if (run.log_stream && run.log_stream != stdout) std::fclose(run.log_stream);
    // Set before the open is tried, so that a failure does not leave the closed stream here.
    run.log_stream = stdout;
    diagnostics().log_file_named = false;
    auto path = host::host_path(s.log_file);
    std::FILE* f = path ? std::fopen(path->c_str(), "a") : nullptr;
    // fopen did not run in this case, so errno is set for the error text.
    if (!path) errno = ENOENT;
    if (!f) {
        show_error_text(s.log_file.c_str());
        s.log_file.clear();
        return;
    }
    run.log_stream = f;
    diagnostics().log_file_named = true;
}

void log_line(const std::string& text) {
    RunState& run = run_state();
    if (run.log_stream && run.log_stream != stdout) {
        std::fprintf(run.log_stream, "%s\n", text.c_str());
        std::fflush(run.log_stream);
        return;
    }
    if (settings().log_file.empty()) return;
    auto path = host::host_path(settings().log_file);
    if (std::FILE* log = path ? std::fopen(path->c_str(), "a") : nullptr) {
        std::fprintf(log, "%s\n", text.c_str());
        std::fclose(log);
    }
}

}  // namespace tk
