#include "term/display.h"

#include <cstdarg>
#include <cstdio>

namespace tk {

DisplayDriver& display() {
    static DisplayDriver d;
    return d;
}

ScreenState& screen() {
    static ScreenState s;
    return s;
}

// Provisional printer: formats and hands the text to put_string uninterpreted.
void screen_print(const char* format, ...) {
    char buffer[512];
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, ap);
    va_end(ap);
    if (n < 0) return;
    if (display().put_string) display().put_string(buffer);
    else std::fputs(buffer, stdout);
}

}  // namespace tk
