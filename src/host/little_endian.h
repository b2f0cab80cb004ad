// Little-endian fields of the BBS's files and the cache, read and written at their offsets.
// Reads are checked: a byte past the end of the buffer reads as 0, so a short record
// decodes with its missing fields zero. Writes expect the buffer to hold the field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tk::host {

inline std::uint8_t get_u8(std::string_view b, std::size_t at) {
    return at < b.size() ? static_cast<std::uint8_t>(b[at]) : 0;
}
inline std::uint16_t get_u16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(get_u8(b, at) | (get_u8(b, at + 1) << 8));
}
inline std::uint32_t get_u32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(get_u16(b, at)) |
           (static_cast<std::uint32_t>(get_u16(b, at + 2)) << 16);
}
// A zero-terminated text in a field of `width` bytes (the field may lack the terminator).
inline std::string get_text(std::string_view b, std::size_t at, std::size_t width) {
    if (at >= b.size()) return {};
    std::string_view field = b.substr(at, width);
    return std::string(field.substr(0, field.find('\0')));
}

inline void put_u8(std::string& b, std::size_t at, std::uint8_t v) {
    b[at] = static_cast<char>(v);
}
inline void put_u16(std::string& b, std::size_t at, std::uint16_t v) {
    put_u8(b, at, static_cast<std::uint8_t>(v & 0xFF));
    put_u8(b, at + 1, static_cast<std::uint8_t>(v >> 8));
}
inline void put_u32(std::string& b, std::size_t at, std::uint32_t v) {
    put_u16(b, at, static_cast<std::uint16_t>(v & 0xFFFF));
    put_u16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}
// Copies a text into a field of `width` bytes, zero-padded (cut to leave a terminator).
inline void put_text(std::string& b, std::size_t at, std::size_t width, std::string_view t) {
    std::size_t n = t.size() < width ? t.size() : width - 1;
    for (std::size_t i = 0; i < width; ++i)
        b[at + i] = i < n ? t[i] : '\0';
}

}  // namespace tk::host
