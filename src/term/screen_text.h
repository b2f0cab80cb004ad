// Small text helpers of the screens: colour codes, fixed-width fields and the clean-up of typed
// texts.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tk {

// Text written by others (a listing's names and descriptions, records, archive members,
// folder entries) made fit to print through screen_print in a field of `field_width`
// columns: only colour codes keep their meaning — ESC [ digits and ';' 'm' (at most 16
// bytes), ^V^A attribute and ^V^B — and a ^Y run of a printable character that stays in
// the field. Any other ESC, BEL, BS, FF, CR, SO, another ^V command and any other ^Y are
// shown as a control byte is in a text view (code + 128); the printer's own ^F, ^O, ^P and
// ^X stay, a control byte among their arguments shown that way too. Bytes 0x80-0xFF stay as they
// are. The caller sets its own colour again after the text.
std::string data_text(std::string_view text, int field_width);

// Text written by others as an editor shows it for editing: every control byte (below 0x20
// and 0x7F) shown as code + 128, so that each byte takes one column and none acts.
std::string data_view(std::string_view text);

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
