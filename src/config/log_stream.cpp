#include "config/log_stream.h"

#include <cerrno>
#include <cstdio>

#include "config/text_seam.h"
#include "driver/run_state.h"
#include "host/paths.h"

namespace tk {

void open_log_stream(Settings& s) {
    RunState& run = run_state();
    if (!run.list_mode || s.log_file.empty()) return;
    if (run.log_stream && run.log_stream != stdout) std::fclose(run.log_stream);
    run.log_stream = stdout;
    auto path = host::host_path(s.log_file);
    std::FILE* f = path ? std::fopen(path->c_str(), "a") : nullptr;
    if (!path) errno = ENOENT;
    if (!f) {
        config_show_error_text(s.log_file);
        s.log_file.clear();
        return;
    }
    run.log_stream = f;
}

}  // namespace tk
