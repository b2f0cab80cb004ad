/*
 * Feeds byte strings to decode_key and decode_keys and compares the results with PC key codes.
 * decode_key takes one key from the front of its input and reports a status, a code and the number
 * of bytes used; its second argument says whether to stop waiting for more, which settles a lone
 * ESC. decode_keys turns a complete string into a list of codes, so it shows where one key stops
 * and the next begins.
 */
#include "host/screen/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/screen/keyboard.h"

namespace tk::host {
namespace {

struct Case {
    const char* terminal;
    std::string bytes;
    int code;
};

// One sequence per terminal form of each key.
const Case kCases[] = {
    {"xterm", "\033[A", KEY_UP},
    {"xterm", "\033[B", KEY_DOWN},
    {"xterm", "\033[C", KEY_RIGHT},
    {"xterm", "\033[D", KEY_LEFT},
    {"xterm application", "\033OA", KEY_UP},
    {"xterm application", "\033OD", KEY_LEFT},
    {"xterm", "\033[H", KEY_HOME},
    {"xterm", "\033[F", KEY_END},
    {"xterm application", "\033OH", KEY_HOME},
    {"xterm application", "\033OF", KEY_END},
    {"VT220/Linux/tmux", "\033[1~", KEY_HOME},
    {"VT220/Linux/tmux", "\033[4~", KEY_END},
    {"rxvt", "\033[7~", KEY_HOME},
    {"rxvt", "\033[8~", KEY_END},
    {"VT220", "\033[2~", KEY_INS},
    {"VT220", "\033[3~", KEY_DEL},
    {"VT220", "\033[5~", KEY_PGUP},
    {"VT220", "\033[6~", KEY_PGDN},
    {"xterm", "\033[1;5D", KEY_CTRL_LEFT},
    {"xterm", "\033[1;5C", KEY_CTRL_RIGHT},
    {"xterm shift+ctrl", "\033[1;6C", KEY_CTRL_RIGHT},
    {"xterm shift", "\033[1;2A", KEY_UP},
    {"screen/old xterm", "\033[5D", KEY_CTRL_LEFT},
    {"screen/old xterm", "\033[5C", KEY_CTRL_RIGHT},
    {"rxvt", "\033Od", KEY_CTRL_LEFT},
    {"rxvt", "\033Oc", KEY_CTRL_RIGHT},
    {"xterm", "\033[Z", KEY_SHIFT_TAB},
    {"Linux console", "\033\t", KEY_SHIFT_TAB},
    {"meta sends escape", "\033m", KEY_ALT_M},
    {"meta sends escape", "\033M", KEY_ALT_M},
    {"xterm F1", "\033OP", 0x13B},
    {"Linux console F1", "\033[[A", 0x13B},
    {"VT220 F5", "\033[15~", 0x13F},
    {"VT220 F10", "\033[21~", 0x144},
    {"VT220 F12", "\033[24~", 0x186},
    {"keypad enter", "\033OM", '\r'},
    {"backspace as DEL", "\x7f", 0x08},
    {"plain letter H", "H", 'H'},
    {"ctrl-c is a key", "\x03", 0x03},
    {"UTF-8 e acute", "\xc3\xa9", 0x82},
    {"UTF-8 box corner", "\xe2\x94\x8c", 0xDA},
    {"UTF-8 full block", "\xe2\x96\x88", 0xDB},
};

TEST(KeyDecoder, SequencesOfEachTerminalGiveThePcCode) {
    // Passing false shows that these sequences are recognised as soon as their last byte arrives,
    // with no need to wait for a timeout.
    for (const Case& c : kCases) {
        DecodedKey k = decode_key(c.bytes, false);
        EXPECT_EQ(k.status, KeyStatus::key) << c.terminal;
        EXPECT_EQ(k.code, c.code) << c.terminal << " " << c.bytes.substr(1);
        EXPECT_EQ(k.used, c.bytes.size()) << c.terminal;
    }
}

TEST(KeyDecoder, UpAndLetterHNeverCollide) {
    // The H after ESC [ A is a letter, while the H after ESC O belongs to the sequence and means
    // Home.
    EXPECT_EQ(decode_keys("\033[AH\033OH"), (std::vector<int>{KEY_UP, 'H', KEY_HOME}));
}

TEST(KeyDecoder, LoneEscapeWaitsThenIsEscape) {
    EXPECT_EQ(decode_key("\033", false).status, KeyStatus::need_more);
    DecodedKey k = decode_key("\033", true);
    EXPECT_EQ(k.status, KeyStatus::key);
    EXPECT_EQ(k.code, 0x1B);
    EXPECT_EQ(k.used, 1u);
    // ESC ESC: the first is a key of its own
    EXPECT_EQ(decode_keys("\033\033"), (std::vector<int>{0x1B, 0x1B}));
    // ESC before a byte that starts no sequence
    EXPECT_EQ(decode_keys("\0331"), (std::vector<int>{0x1B, '1'}));
}

TEST(KeyDecoder, SequenceCutShortWaitsForTheRest) {
    for (std::string partial :
         {"\033[", "\033[1", "\033[1;", "\033[1;5", "\033O", "\033[[", "\xe2", "\xe2\x94"})
        EXPECT_EQ(decode_key(partial, false).status, KeyStatus::need_more) << partial.substr(1);
}

TEST(KeyDecoder, UnknownAndMalformedSequencesAreDroppedWhole) {
    EXPECT_EQ(decode_keys("\033[99~x"), (std::vector<int>{'x'}));
    EXPECT_EQ(decode_keys("\033[?1;2cx"), (std::vector<int>{'x'}));   // a device report
    EXPECT_EQ(decode_keys("\033[12;40Rx"), (std::vector<int>{'x'}));  // a cursor report
    // A control byte inside a sequence ends it: ESC [ 1 is dropped, but the carriage return
    // survives as a key.
    EXPECT_EQ(decode_keys("\033[1\rx"), (std::vector<int>{'\r', 'x'}));
    EXPECT_EQ(decode_keys("\xe2\x82\xacx"), (std::vector<int>{'x'}));  // euro: no CP437 glyph
    // A sequence with no final byte yields nothing even at the end of the input, instead of
    // spilling a hundred semicolons as keys.
    EXPECT_EQ(decode_keys(std::string(100, ';').insert(0, "\033[")), std::vector<int>{});
}

TEST(KeyDecoder, BytesThatAreNotUtf8PassAsTheyAre) {
    // 0x82 is a continuation byte with no lead, and 0xC3 is a lead followed by x, which cannot
    // continue it; both pass through singly and x is still read.
    EXPECT_EQ(decode_keys("\x82\xc3x"), (std::vector<int>{0x82, 0xC3, 'x'}));
}

}  // namespace
}  // namespace tk::host
