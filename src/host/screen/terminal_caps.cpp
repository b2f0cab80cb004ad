#include "host/screen/terminal_caps.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "host/cp437.h"
#include "host/env.h"
#include "host/screen/keyboard.h"

// Last, and without the function macros: term.h names every capability as a macro.
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace tk::host {
namespace {

// ANSI colour numbers of the PC colour indexes (PC order: black, blue, green, cyan, red,
// magenta, brown, grey).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The VT100 line character (as the alternate character set names it) that stands for each
// CP437 line or block character; double lines are drawn single. 0 for other bytes.
char vt100_line_char(std::uint8_t b) {
    switch (b) {
        case 0xB3:
        case 0xBA:
            return 'x';
        case 0xC4:
        case 0xCD:
            return 'q';
        case 0xDA:
        case 0xC9:
        case 0xD5:
        case 0xD6:
            return 'l';
        case 0xBF:
        case 0xBB:
        case 0xB8:
        case 0xB7:
            return 'k';
        case 0xC0:
        case 0xC8:
        case 0xD4:
        case 0xD3:
            return 'm';
        case 0xD9:
        case 0xBC:
        case 0xBE:
        case 0xBD:
            return 'j';
        case 0xC3:
        case 0xCC:
        case 0xC6:
        case 0xC7:
            return 't';
        case 0xB4:
        case 0xB9:
        case 0xB5:
        case 0xB6:
            return 'u';
        case 0xC1:
        case 0xCA:
        case 0xCF:
        case 0xD0:
            return 'v';
        case 0xC2:
        case 0xCB:
        case 0xD1:
        case 0xD2:
            return 'w';
        case 0xC5:
        case 0xCE:
        case 0xD7:
        case 0xD8:
            return 'n';
        case 0xB0:
        case 0xB1:
        case 0xB2:
            return 'a';
        case 0xDB:
            return '0';
        default:
            return 0;
    }
}

// The ASCII stand-in of a VT100 line character.
std::string_view ascii_line(char vt100) {
    switch (vt100) {
        case 'x':
            return "|";
        case 'q':
            return "-";
        case 'a':
        case '0':
            return "#";
        default:
            return "+";
    }
}

// One-byte texts for every byte, so that a glyph can be a view of a byte.
struct ByteTexts {
    std::array<char, 256> bytes{};
    ByteTexts() {
        for (int i = 0; i < 256; ++i)
            bytes[static_cast<std::size_t>(i)] = static_cast<char>(i);
    }
    std::string_view of(char c) const { return {&bytes[static_cast<unsigned char>(c)], 1}; }
};
const ByteTexts& byte_texts() {
    static const ByteTexts t;
    return t;
}

// A string capability as it is sent: its padding ("$<5>", for terminals of old that needed
// time) is left out, as a terminal emulator needs none.
std::string string_cap(const char* name) {
    char* value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    std::string text = value;
    for (std::size_t at; (at = text.find("$<")) != std::string::npos;) {
        const std::size_t end = text.find('>', at);
        if (end == std::string::npos) break;
        text.erase(at, end - at + 1);
    }
    return text;
}

// The terminal's own character for a VT100 line character, or 0 when its map has none.
char acs_char(const TerminalCaps& caps, char vt100) {
    for (std::size_t i = 0; i + 1 < caps.acs_map.size(); i += 2)
        if (caps.acs_map[i] == vt100) return caps.acs_map[i + 1];
    return 0;
}

}  // namespace

bool locale_is_utf8() {
    std::string value;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        auto v = get_env(name);
        if (v && !v->empty()) {
            value = *v;
            break;
        }
    }
    for (char& c : value)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return value.find("utf-8") != std::string::npos || value.find("utf8") != std::string::npos;
}

TerminalCaps read_terminal_caps(const char* term, bool utf8_locale) {
    TerminalCaps caps;
    caps.line_glyphs = utf8_locale ? LineGlyphs::utf8 : LineGlyphs::ascii;
    if (term == nullptr || *term == '\0') return caps;
    int error = 0;
    // Only the entry is wanted: no descriptor is asked for the window's size.
    TERMINAL* previous = cur_term;
    if (setupterm(term, -1, &error) != OK) {
        cur_term = previous;
        return caps;
    }
    caps.known = true;
    caps.cursor_addressing = !string_cap("cup").empty();
    const int colours = tigetnum(const_cast<char*>("colors"));
    const bool has_colour = colours >= 8 && !string_cap("setaf").empty();
    caps.colours = !has_colour     ? ColourDepth::none
                   : colours >= 16 ? ColourDepth::full
                                   : ColourDepth::eight;
    caps.enter_alternate = string_cap("smcup");
    caps.exit_alternate = string_cap("rmcup");
    if (caps.enter_alternate.empty() || caps.exit_alternate.empty())
        caps.enter_alternate.clear(), caps.exit_alternate.clear();
    caps.enable_acs = string_cap("enacs");
    caps.enter_acs = string_cap("smacs");
    caps.exit_acs = string_cap("rmacs");
    caps.acs_map = string_cap("acsc");
    if (!utf8_locale && !caps.enter_acs.empty() && !caps.exit_acs.empty() && !caps.acs_map.empty())
        caps.line_glyphs = LineGlyphs::acs;
    const std::pair<const char*, int> key_caps[] = {
        {"kcuu1", KEY_UP},   {"kcud1", KEY_DOWN}, {"kcub1", KEY_LEFT},     {"kcuf1", KEY_RIGHT},
        {"khome", KEY_HOME}, {"kend", KEY_END},   {"kpp", KEY_PGUP},       {"knp", KEY_PGDN},
        {"kich1", KEY_INS},  {"kdch1", KEY_DEL},  {"kcbt", KEY_SHIFT_TAB},
    };
    for (const auto& [name, code] : key_caps) {
        std::string seq = string_cap(name);
        if (!seq.empty()) caps.keys.emplace_back(std::move(seq), code);
    }
    del_curterm(cur_term);
    cur_term = previous;
    return caps;
}

const TerminalCaps& terminal_caps() {
    static const TerminalCaps caps = [] {
        auto term = get_env("TERM");
        return read_terminal_caps(term ? term->c_str() : nullptr, locale_is_utf8());
    }();
    return caps;
}

Glyph glyph_for(std::uint8_t byte, const TerminalCaps& caps) {
    if (caps.line_glyphs == LineGlyphs::utf8) return {cp437_utf8(byte)};
    if (byte == 0) return {" "};
    if (byte >= 0x20 && byte < 0x7F) return {byte_texts().of(static_cast<char>(byte))};
    const char vt100 = vt100_line_char(byte);
    if (vt100 != 0 && caps.line_glyphs == LineGlyphs::acs) {
        if (const char own = acs_char(caps, vt100)) return {byte_texts().of(own), true};
    }
    if (vt100 != 0) return {ascii_line(vt100)};
    return {"?"};  // no glyph for it in a charset that is not UTF-8
}

std::string sgr_for(std::uint8_t attr, ColourDepth depth) {
    const bool blink = attr & 0x80, bright = attr & 0x08;
    const int fg = attr & 7, bg = (attr >> 4) & 7;
    std::string s = "\033[0";
    if (depth == ColourDepth::none) {
        // Brightness as bold; a coloured background (the selection bar, highlighted fields)
        // as reverse video.
        if (bright) s += ";1";
        if (blink) s += ";5";
        if (bg != 0) s += ";7";
        s += 'm';
        return s;
    }
    if (blink) s += ";5";
    if (depth == ColourDepth::eight) {
        if (bright) s += ";1";
        s += ";" + std::to_string(30 + kAnsiColour[fg]);
    } else {
        s += ";" + std::to_string((bright ? 90 : 30) + kAnsiColour[fg]);
    }
    s += ";" + std::to_string(40 + kAnsiColour[bg]);
    s += 'm';
    return s;
}

}  // namespace tk::host
