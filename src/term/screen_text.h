// Small text helpers of the screens: colour codes, fixed-width fields and the clean-up of typed
// texts.
#pragma once
#include <cstdint>
#include <string>

namespace tk {

// The three-byte colour code (0x16 0x01 attribute) the message printer understands.
inline std::string colour_code(std::uint8_t attr) {
    return std::string("\x16\x01", 2) + static_cast<char>(attr);
}

// The text padded with spaces or cut to exactly `width` characters.
inline std::string fit(std::string text, int width) {
    text.resize(width > 0 ? static_cast<std::size_t>(width) : 0, ' ');
    return text;
}

// Removes trailing spaces, tabs and line feeds; the first character always stays.
inline void trim_end(std::string& text) {
    std::size_t end = text.size();
    while (end > 1 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\n'))
        --end;
    text.resize(end);
}

}  // namespace tk
