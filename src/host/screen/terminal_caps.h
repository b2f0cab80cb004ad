// What the local terminal can do, from its terminfo entry (TERM) and the locale: colours,
// how line-drawing characters are shown, cursor addressing, the alternate screen and the
// sequences its keys send. The screen renderer draws with it; a caller's terminal is never
// asked (it gets ANSI or AVATAR as the run's settings say).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tk::host {

enum class ColourDepth {
    none,   // monochrome: reverse and bold stand for colours and brightness
    eight,  // eight colours; bright foregrounds as bold
    full,   // sixteen or more: bright colours as SGR 90-97
};

enum class LineGlyphs {
    utf8,   // box and block characters as UTF-8 (the locale's charset is UTF-8)
    acs,    // the terminal's alternate character set
    ascii,  // + - | and #
};

struct TerminalCaps {
    bool known = false;             // TERM named a terminfo entry that was found
    bool cursor_addressing = true;  // it can place the cursor (a dumb terminal cannot)
    ColourDepth colours = ColourDepth::full;
    LineGlyphs line_glyphs = LineGlyphs::utf8;
    std::string enable_acs;           // enacs: sent once before the first smacs
    std::string enter_acs, exit_acs;  // smacs and rmacs
    std::string acs_map;              // acsc: pairs of a VT100 line character and its own
    std::string enter_alternate, exit_alternate;  // smcup and rmcup; empty when it has none
    // Key sequences the terminal names for the PC keys (kcuu1 for Up, ...), with their codes.
    std::vector<std::pair<std::string, int>> keys;
};

// The terminal of this run, read once: TERM's terminfo entry and the locale's charset. With
// TERM unset or naming no known entry the caps are those of an ANSI terminal with sixteen
// colours (what a modern terminal emulator is), line glyphs by the locale.
const TerminalCaps& terminal_caps();

// The caps of terminal `term` (its terminfo entry, or the ANSI ones when there is none) for a
// locale whose charset is UTF-8 or not.
TerminalCaps read_terminal_caps(const char* term, bool utf8_locale);

// Whether the locale of the environment (LC_ALL, else LC_CTYPE, else LANG) has the UTF-8
// charset; the process's own locale is not changed.
[[nodiscard]] bool locale_is_utf8();

// How a CP437 byte is drawn on a terminal with these caps: `text` goes out, inside the
// alternate character set when `acs` is set.
struct Glyph {
    std::string_view text;
    bool acs = false;
};
Glyph glyph_for(std::uint8_t byte, const TerminalCaps& caps);

// The SGR sequence that selects a PC attribute on a terminal of this colour depth.
std::string sgr_for(std::uint8_t attr, ColourDepth depth);

}  // namespace tk::host
