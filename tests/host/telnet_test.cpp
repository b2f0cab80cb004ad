/*
 * Pushes raw Telnet input through TelnetLayer and checks the two streams it yields: keys for the
 * program and replies for the peer. take appends to both and keeps its parsing and option state
 * between calls, so a command may be split across them. Output goes the other way through put,
 * which doubles the byte 0xFF, and opening gives the offers that start a session.
 */
#include "host/link/telnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tk::host {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::string_literals;

Bytes bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// 0xFF (IAC) starts a command. Literals are broken after a hex escape because a following a, b, c
// or d would be read as another hex digit, and those with zero bytes need the s suffix or they
// would stop at the first one.
TEST(TelnetLayer, CommandsAndSubNegotiationsNeverReachTheKeys) {
    struct Case {
        const char* what;
        std::string in, keys, replies;
    } cases[] = {
        {"a window-size report inside typing",
         "ab\xFF\xFA\x1F\x00\x50\x00\x19\xFF\xF0"
         "cd"s,
         "abcd", ""},
        {"IAC IAC is the byte 0xFF", "x\xFF\xFFy", "x\xFFy", ""},
        {"IAC inside a sub-negotiation", "\xFF\xFA\x18\xFF\xFF\x01\xFF\xF0z", "z", ""},
        {"NOP, GA and AYT",
         "\xFF\xF1"
         "a\xFF\xF9"
         "b\xFF\xF6",
         "ab", ""},
        {"CR NUL and CR LF are one CR", "a\r\0b\r\nc\rd"s, "a\rb\rc\rd", ""},
        {"the offers agreed: no second answer", "\xFF\xFD\x01\xFF\xFD\x03\xFF\xFD\x00\xFF\xFB\x00"s,
         "", ""},
        {"other options refused", "\xFF\xFD\x18\xFF\xFB\x1F\xFF\xFB\x01", "",
         "\xFF\xFC\x18\xFF\xFE\x1F\xFF\xFE\x01"},
        {"the peer's go-ahead suppression taken", "\xFF\xFB\x03", "", "\xFF\xFD\x03"},
        {"an option turned off is answered once", "\xFF\xFE\x01\xFF\xFE\x01", "", "\xFF\xFC\x01"},
    };
    for (const Case& c : cases) {
        // A fresh layer per case, because option state is remembered: a repeated DONT for option 1
        // gets a single WONT.
        TelnetLayer t;
        Bytes keys, replies;
        const Bytes in = bytes(c.in);
        t.take(in.data(), in.size(), keys, replies);
        EXPECT_EQ(keys, bytes(c.keys)) << c.what;
        EXPECT_EQ(replies, bytes(c.replies)) << c.what;
    }
}

TEST(TelnetLayer, ACommandSplitAcrossReadsIsStillTakenOut) {
    TelnetLayer t;
    const Bytes in = bytes(
        "a\xFF\xFA\x1F\x00\x50\x00\x19\xFF\xF0"
        "b\r\n"s);
    Bytes keys, replies;
    // One byte per call also parts CR from LF, and the LF must still be dropped.
    for (std::uint8_t b : in)
        t.take(&b, 1, keys, replies);
    EXPECT_EQ(keys, bytes("ab\r"));
}

TEST(TelnetLayer, BinaryInputKeepsCrLfAndOutputDoublesIac) {
    TelnetLayer t;
    Bytes keys, replies;
    // The peer's WILL for option 0 switches input to binary, where CR LF is two ordinary bytes and
    // both are kept.
    const Bytes in = bytes("\xFF\xFB\x00\r\n"s);
    t.take(in.data(), in.size(), keys, replies);
    EXPECT_TRUE(t.binary_input());
    EXPECT_EQ(keys, bytes("\r\n"));
    EXPECT_TRUE(replies.empty());  // it was asked for
    Bytes out;
    for (std::uint8_t b : bytes("\xFFq"))
        TelnetLayer::put(b, out);
    EXPECT_EQ(out, bytes("\xFF\xFFq"));
    EXPECT_EQ(TelnetLayer::opening(), bytes("\xFF\xFB\x01\xFF\xFB\x03\xFF\xFB\x00\xFF\xFD\x00"s));
}

}  // namespace
}  // namespace tk::host
