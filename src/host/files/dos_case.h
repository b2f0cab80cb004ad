// ASCII-only case handling for DOS names, keywords and keys: only A-Z and a-z fold, every
// other byte (128-255 too) and every other key code stays as it is. This is what the C
// library's toupper and tolower do in the "C" locale, which the program never leaves.
#pragma once
#include <string>
#include <string_view>

namespace tk::host {

[[nodiscard]] constexpr bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr char to_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
constexpr char to_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// A key code (a byte, or 256 and above for extended keys): letters fold, the rest stay.
constexpr int upper_key(int key) {
    return key >= 'a' && key <= 'z' ? key - 32 : key;
}
constexpr int lower_key(int key) {
    return key >= 'A' && key <= 'Z' ? key + 32 : key;
}

inline std::string upper_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = to_upper(c);
    return out;
}
inline std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = to_lower(c);
    return out;
}

[[nodiscard]] inline bool equal_ignore_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (to_upper(a[i]) != to_upper(b[i])) return false;
    return true;
}

// The prefix rule of the keyword tables: `text` begins with `prefix` in any case.
[[nodiscard]] inline bool starts_with_ignore_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equal_ignore_case(text.substr(0, prefix.size()), prefix);
}

}  // namespace tk::host
