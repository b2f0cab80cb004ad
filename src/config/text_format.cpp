/*
 * Formats in two vsnprintf passes, one to measure and one to fill a string of that size; an
 * encoding error gives an empty string.
 */
#include "config/text_format.h"

#include <cstdarg>
#include <cstdio>

namespace tk {

std::string text_printf(const char* format, ...) {
    va_list ap;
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

}  // namespace tk
