/*
 * Routes the configuration code's messages: a line goes to the log when a log file is named and
 * its stream is open, otherwise to the screen, not to both.
 */
#include "config/text_seam.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/settings.h"
#include "driver/run_state.h"
#include "term/display.h"

namespace tk {

void config_message_line(std::string_view text) {
    std::string line(text);
    if (!settings().log_file.empty() && run_state().log_stream) {
        std::fprintf(run_state().log_stream, "%s\n", line.c_str());
        return;
    }
    screen_print("%s\n", line.c_str());
}

void config_show_error_text(std::string_view text) {
    // Fetched before the string is built, since an allocation could change errno; call this
    // straight after the failing operation.
    const char* error = std::strerror(errno);
    std::string line(text);
    screen_print("%s: %s\n", line.c_str(), error);
}

std::string text_printf(const char* format, ...) {
    va_list ap;
    // The measuring pass uses up the argument list it is given, so it works on a copy and the
    // filling pass gets the original.
    va_start(ap, format);
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, ap);
    va_end(ap);
    return out;
}

void config_wait_key() {
    if (display().get_key)
        display().get_key();
    else
        std::getchar();
}

}  // namespace tk
