// What the terminfo entries of common terminals give the renderer (colour depth, line
// characters, cursor addressing, the alternate screen), the SGR of each depth and the glyphs
// of each way of drawing lines, and the key sequences learnt from an entry.
#include "host/screen/terminal_caps.h"

#include <gtest/gtest.h>

#include <string>

#include "host/screen/key_decoder.h"
#include "host/screen/keyboard.h"
#include "host/screen/terminal_screen.h"

namespace tk::host {
namespace {

TEST(TerminalCaps, CommonTerminalsAsTheirEntriesDescribeThem) {
    // The locale flag decides the line characters first: with UTF-8 they are drawn as UTF-8
    // whatever the entry says; without it the entry's alternate character set is used, or ASCII
    // when there is no entry.
    const struct {
        const char* term;
        bool utf8;
        ColourDepth colours;
        LineGlyphs lines;
        bool addressing, alternate;
    } cases[] = {
        {"xterm-256color", true, ColourDepth::full, LineGlyphs::utf8, true, true},
        {"xterm", false, ColourDepth::eight, LineGlyphs::acs, true, true},
        {"linux", true, ColourDepth::eight, LineGlyphs::utf8, true, false},
        {"screen", false, ColourDepth::eight, LineGlyphs::acs, true, true},
        {"vt100", false, ColourDepth::none, LineGlyphs::acs, true, false},
        {"dumb", true, ColourDepth::none, LineGlyphs::utf8, false, false},
        // No entry: an ANSI terminal with sixteen colours, lines by the locale.
        {"no-such-terminal-here", false, ColourDepth::full, LineGlyphs::ascii, true, false},
        {"", true, ColourDepth::full, LineGlyphs::utf8, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        const TerminalCaps caps = read_terminal_caps(c.term, c.utf8);
        EXPECT_EQ(caps.colours, c.colours);
        EXPECT_EQ(caps.line_glyphs, c.lines);
        EXPECT_EQ(caps.cursor_addressing, c.addressing);
        EXPECT_EQ(!caps.enter_alternate.empty(), c.alternate);
    }
    const TerminalCaps vt100 = read_terminal_caps("vt100", true);
    EXPECT_EQ(vt100.line_glyphs, LineGlyphs::utf8);  // a UTF-8 locale draws lines itself
    EXPECT_FALSE(vt100.keys.empty());
}

// The low four bits of the attribute are the foreground, bits 4 to 6 the background and bit 7
// blinking. For 0x1E the foreground 14 is bright yellow: 93 at full depth, or bold with 33 at
// eight colours. Background 1 is blue, which ANSI numbers 4, hence 44. Without colour, a
// background other than black turns into reverse (7) and a bright foreground into bold (1).
TEST(TerminalCaps, SgrByColourDepth) {
    const struct {
        std::uint8_t attr;
        const char *full, *eight, *none;
    } cases[] = {
        {0x07, "\033[0;37;40m", "\033[0;37;40m", "\033[0m"},
        {0x0F, "\033[0;97;40m", "\033[0;1;37;40m", "\033[0;1m"},
        {0x1E, "\033[0;93;44m", "\033[0;1;33;44m", "\033[0;1;7m"},  // the selection bar
        {0x4F, "\033[0;97;41m", "\033[0;1;37;41m", "\033[0;1;7m"},  // the error line
        {0x03, "\033[0;36;40m", "\033[0;36;40m", "\033[0m"},
        {0x8E, "\033[0;5;93;40m", "\033[0;5;1;33;40m", "\033[0;1;5m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.attr));
        EXPECT_EQ(sgr_for(c.attr, ColourDepth::full), c.full);
        EXPECT_EQ(sgr_for(c.attr, ColourDepth::eight), c.eight);
        EXPECT_EQ(sgr_for(c.attr, ColourDepth::none), c.none);
    }
}

TEST(TerminalCaps, LineCharactersByLocaleAndTerminal) {
    TerminalCaps caps;
    caps.line_glyphs = LineGlyphs::utf8;
    EXPECT_EQ(glyph_for(0xC9, caps).text, "\u2554");
    // A vt100 without a UTF-8 locale draws lines through its alternate character set, and acs
    // marks text that needs that set switched on. The set has no double lines, so 0xC9 becomes l,
    // the single corner; 0x82 has no form there and becomes ?, and 0x00 becomes a space.
    caps = read_terminal_caps("vt100", false);
    ASSERT_EQ(caps.line_glyphs, LineGlyphs::acs);
    const struct {
        std::uint8_t byte;
        const char* text;
        bool acs;
    } acs_cases[] = {{0xC9, "l", true}, {0xCD, "q", true},  {0xBA, "x", true}, {0xBC, "j", true},
                     {'A', "A", false}, {0x82, "?", false}, {0x00, " ", false}};
    for (const auto& c : acs_cases) {
        const Glyph g = glyph_for(c.byte, caps);
        EXPECT_EQ(g.text, c.text) << int(c.byte);
        EXPECT_EQ(g.acs, c.acs) << int(c.byte);
    }
    // Changing this field is enough: glyph_for follows line_glyphs even though caps still
    // describes a vt100.
    caps.line_glyphs = LineGlyphs::ascii;
    std::string drawn;
    for (std::uint8_t b : {0xC9, 0xCD, 0xBB, 0xBA, 0xC5, 0xB3, 0xC4, 0xDB})
        drawn += glyph_for(b, caps).text;
    EXPECT_EQ(drawn, "+-+|+|-#");
}

TEST(TerminalCaps, KeySequencesTheDecoderDoesNotKnowAreLearnt) {
    // The decoder has the first two built in, so unknown_key_sequences leaves just the third to be
    // matched separately.
    const KeySequences named = {{"\033[A", KEY_UP}, {"\033OB", KEY_DOWN}, {"\033[99z", KEY_HOME}};
    const KeySequences unknown = unknown_key_sequences(named);
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0].first, "\033[99z");
    // Without the learnt list this sequence would be no key. ESC [ 9 9 z takes five bytes, and the
    // x stays for the next call.
    const DecodedKey k = decode_key("\033[99zx", false, unknown);
    EXPECT_EQ(k.status, KeyStatus::key);
    EXPECT_EQ(k.code, KEY_HOME);
    EXPECT_EQ(k.used, 5u);
    EXPECT_EQ(decode_key("\033[99", false, unknown).status, KeyStatus::need_more);
    EXPECT_EQ(decode_key("\033[A", false, unknown).code, KEY_UP);
}

TEST(TerminalCaps, AMonochromeTerminalGetsReverseAndLineCharacters) {
    std::string out;
    TerminalScreen screen(80, 25, &out, read_terminal_caps("vt100", false));
    screen.put_cell(0, 0, 0xC9, 0x1E);
    screen.put_cell(0, 1, 0xCD, 0x1E);
    screen.put_cell(0, 2, 'A', 0x07);
    screen.flush();
    const TerminalCaps vt100 = read_terminal_caps("vt100", false);
    EXPECT_EQ(vt100.enter_acs, "\x0e");  // no padding
    EXPECT_NE(out.find(vt100.enable_acs), std::string::npos);
    // Both line cells share one attribute and one character set, so bold reverse and the switch-on
    // byte are sent once before lq. The attribute is then reset and the set switched off before
    // the ordinary letter A.
    EXPECT_NE(out.find("\033[0;1;7m\x0elq\033[0m\x0f"
                       "A"),
              std::string::npos)
        << out;
    // Without a UTF-8 locale the output must stay seven-bit; the type is unsigned so that a high
    // byte is not seen as negative and let through.
    for (unsigned char c : out)
        EXPECT_LT(c, 0x80);
    EXPECT_EQ(out.find(";9"), std::string::npos);
}

TEST(TerminalCaps, TheAlternateScreenIsEnteredAtTheFirstDrawAndLeftAtTheEnd) {
    std::string out;
    TerminalScreen screen(80, 25, &out, read_terminal_caps("xterm-256color", true));
    // This asks for the alternate screen ahead of the first draw; the switch must come out before
    // the picture, and rfind with position 0 tests that out begins with it.
    screen.begin_alternate_screen();
    screen.put_cell(3, 0, 'X', 0x07);
    screen.flush();
    EXPECT_EQ(out.rfind("\033[?1049h", 0), 0u);
    // Emptied so that the checks below see just what leave writes.
    out.clear();
    screen.leave();
    EXPECT_NE(out.find("\033[?1049l"), std::string::npos);
    EXPECT_EQ(out.find("\033[4;1H"), std::string::npos);  // no move below the picture
}

}  // namespace
}  // namespace tk::host
