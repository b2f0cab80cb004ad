// printf into a string, for the messages the configuration readers build.
#pragma once
#include <string>

namespace tk {

std::string text_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tk
