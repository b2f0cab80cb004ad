// The text services this folder uses (message line, error texts, key wait), in one place.
#pragma once
#include <string>
#include <string_view>

namespace tk {

// One line to the caller, the log stream or the screen.
void config_message_line(std::string_view text);
// The text, ": " and the system's error text.
void config_show_error_text(std::string_view text);
// printf into a string.
std::string text_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Waits for one key.
void config_wait_key();

}  // namespace tk
