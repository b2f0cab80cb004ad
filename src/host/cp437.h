// Code page 437, the character set of the PC text screen, and its Unicode glyphs.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tk::host {

// The Unicode code point shown for a CP437 byte on a PC screen (0x00 shows as a space,
// 0x01-0x1F and 0x7F as their graphic glyphs).
char32_t cp437_glyph(std::uint8_t byte);
// The glyph of a CP437 byte as UTF-8 (one to three bytes).
std::string_view cp437_utf8(std::uint8_t byte);
// Appends the UTF-8 form of a code point to `out`.
void append_utf8(std::string& out, char32_t cp);
// The CP437 byte whose glyph is the code point, or -1 when none is (ASCII maps to itself).
int cp437_from_unicode(char32_t cp);

}  // namespace tk::host
