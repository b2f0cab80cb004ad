// What a remote caller is sent and what their keys become, over a socket pair.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/screen/keyboard.h"
#include "remote/remote_fixture.h"
#include "term/wait_enter.h"

namespace tk::test {
namespace {

// Checks both directions of a remote session inside the test process, with a socket pair as the
// line. For output, a case draws through the display routines, and the bytes at the caller's end
// and the local echo in FakeConsole::output are compared exactly. For input, the caller's bytes or
// fake local keys are queued and read back through display().get_key. Most tests call go_remote
// first, since it opens the link and selects the remote routines; the rest of the state comes from
// RemoteTest, which is built anew for every test.
struct OutputCase {
    const char* name;
    std::uint16_t mode;
    std::function<void()> draw;
    std::string to_caller;
    std::string echoed;
};

class RemoteOutput : public RemoteTest, public ::testing::WithParamInterface<OutputCase> {};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OutputCase; failures then show the case name instead of raw bytes.
void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr std::uint16_t ANSI_COLOUR = DISP_ANSI | DISP_COLOUR;

// Rows and columns given to the display count from 0 and those on the wire from 1, so move_to(4,
// 9) becomes "5;10" in ANSI and the bytes 05 0A in AVATAR. A line feed becomes CR LF for the
// caller only; the local copy keeps the bare LF.
const OutputCase OUTPUT_CASES[] = {
    {"AnsiColourCode", ANSI_COLOUR,
     [] {
         // Attribute 1E splits into background 1, blue, which is ANSI 44, and foreground E, which
         // is 6 plus the bright bit: 33 with a leading 1 for bold.
         screen_print(
             "\x16\x01\x1E"
             "Hi");
     },
     "\033[1;44;33mHi", "\033[1;44;33mHi"},
    {"AnsiMonochromeBackground", DISP_ANSI,
     [] {
         // Without DISP_COLOUR the red background of 4F is not sent as a colour; it comes out as
         // reverse video with 47 and 30.
         screen_print(
             "\x16\x01\x4F"
             "x");
     },
     "\033[7;47;30mx", "\033[7;47;30mx"},
    {"LineFeedGoesOutAsCrLf", ANSI_COLOUR, [] { screen_print("a\nb"); }, "a\r\nb", "a\nb"},
    {"PutCharLineFeed", ANSI_COLOUR, [] { display().put_char('\n'); }, "\r\n", "\n"},
    {"CodePageBytesUnchanged", ANSI_COLOUR, [] { screen_print("\xC9\xCD\xBB"); }, "\xC9\xCD\xBB",
     "\xC9\xCD\xBB"},
    {"AnsiMove", ANSI_COLOUR, [] { display().move_to(4, 9); }, "\033[5;10H", "\033[5;10H"},
    {"AnsiMoveClearEol", ANSI_COLOUR, [] { display().move_clear_eol(23, 0); }, "\033[24;1H\033[K",
     "\033[24;1H\033[K"},
    {"AnsiClearScreen", ANSI_COLOUR, [] { display().clear_screen(); }, "\033[H\033[0;30;36m\033[2J",
     "\033[H\033[0;30;36m\033[2J"},
    {"AnsiPositionCode", ANSI_COLOUR, [] { screen_print("\x16\x08\x05\x0A"); }, "\033[5;10f",
     "\033[5;10f"},
    // AVATAR cursor commands go to the caller only; colour codes only change cur_attr.
    {"AvatarMove", DISP_AVATAR, [] { display().move_to(4, 9); }, "\x16\x08\x05\x0A", ""},
    {"AvatarMoveClearEol", DISP_AVATAR, [] { display().move_clear_eol(4, 9); },
     "\x16\x08\x05\x0A\x16\x07", ""},
    {"AvatarClearScreen", DISP_AVATAR, [] { display().clear_screen(); }, "\x0C", ""},
    {"AvatarColourSendsNothing", DISP_AVATAR | DISP_COLOUR,
     [] {
         screen_print(
             "\x16\x01\x1E"
             "ok\n");
     },
     "ok\r\n", "ok\n"},
};

TEST_P(RemoteOutput, BytesToTheCallerAndTheLocalCopy) {
    const OutputCase& c = GetParam();
    go_remote(c.mode);
    c.draw();
    EXPECT_EQ(peer.received(), c.to_caller);
    EXPECT_EQ(FakeConsole::output, c.echoed);
}

// The case names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Remote, RemoteOutput, ::testing::ValuesIn(OUTPUT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteTest, RemoteScreenIs80By25WhateverTheLocalScreen) {
    // The display is initialised again so that it takes up the 43 by 132 local screen; last_row 24
    // and last_col 79 must then come from the remote side alone.
    pc = FakePcScreen(43, 132);
    init_display(FakeConsole::devices(pc));
    go_remote(DISP_ANSI);
    EXPECT_EQ(screen().last_row, 24);
    EXPECT_EQ(screen().last_col, 79);
    EXPECT_EQ(display().put_string, &fossil::put_string);
    EXPECT_EQ(display().get_key, &fossil::get_key);
}

TEST_F(RemoteTest, CallerBytesArriveAsTheyAreButDelIsBackspace) {
    go_remote(ANSI_COLOUR);
    // CP437 bytes, never taken as UTF-8; NUL too.
    peer.send(std::string("\xFF\x82\xC3\xA9\x03\x7F\x08\x00q", 9));
    // C3 A9 would be one character in UTF-8 but stays two keys here, and 7F and 08 both arrive as
    // 8. The length 9 given to the string carries the NUL along, which would otherwise end it.
    EXPECT_EQ(keys(9), (std::vector<int>{0xFF, 0x82, 0xC3, 0xA9, 3, 8, 8, 0, 'q'}));
}

TEST_F(RemoteTest, CallersCursorAndEditingKeysBecomePcKeyCodes) {
    using namespace host;
    const struct {
        const char* bytes;
        int code;
    } cases[] = {
        {"\x1B[A", KEY_UP},        {"\x1B[B", KEY_DOWN},          {"\x1B[C", KEY_RIGHT},
        {"\x1B[D", KEY_LEFT},      {"\x1B[H", KEY_HOME},          {"\x1B[F", KEY_END},
        {"\x1B[1~", KEY_HOME},     {"\x1B[2~", KEY_INS},          {"\x1B[3~", KEY_DEL},
        {"\x1B[4~", KEY_END},      {"\x1B[5~", KEY_PGUP},         {"\x1B[6~", KEY_PGDN},
        {"\x1BOA", KEY_UP},        {"\x1BOB", KEY_DOWN},          {"\x1BOC", KEY_RIGHT},
        {"\x1BOD", KEY_LEFT},      {"\x1BOH", KEY_HOME},          {"\x1BOF", KEY_END},
        {"\x1B[K", KEY_END},       {"\x1B[@", KEY_INS},           {"\x1B[Z", KEY_SHIFT_TAB},
        {"\x1B\t", KEY_SHIFT_TAB}, {"\x1B[1;5C", KEY_CTRL_RIGHT},
    };
    go_remote(ANSI_COLOUR);
    for (const auto& c : cases) {
        // The "x" behind each sequence shows that it was consumed whole: a leftover byte would
        // come back as the second key instead.
        peer.send(std::string(c.bytes) + "x");
        EXPECT_EQ(keys(2), (std::vector<int>{c.code, 'x'})) << c.bytes + 1;
    }
}

TEST_F(RemoteTest, CallersLoneEscapeStaysEscape) {
    go_remote(ANSI_COLOUR);
    peer.send("\x1B");
    // An escape may be the start of a sequence, so get_key can return it as a key only once no
    // more bytes have followed for a while.
    EXPECT_EQ(display().get_key(), host::KEY_ESC);  // after the wait
    peer.send("\x1Bq\x1B\x1B[A\x1BO");              // ESC then a letter is no Alt key
    EXPECT_EQ(keys(6), (std::vector<int>{host::KEY_ESC, 'q', host::KEY_ESC, host::KEY_UP,
                                         host::KEY_ESC, 'O'}));
}

TEST_F(RemoteTest, CallersSequenceSplitAcrossPacketsIsOneKey) {
    go_remote(ANSI_COLOUR);
    // The packets are sent from a second thread because keys() blocks here while it waits for the
    // rest of a sequence. With 200 ms between packets, the decoder must wait longer than that
    // after an escape.
    std::thread slow_line([&] {
        for (const char* packet : {"\x1B", "[", "A", "\x1B[", "3", "~"}) {
            peer.send(packet);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    const std::vector<int> got = keys(2);
    slow_line.join();
    EXPECT_EQ(got, (std::vector<int>{host::KEY_UP, host::KEY_DEL}));
    EXPECT_EQ(fossil_peek(), host::LINK_NOTHING_WAITING);  // no "A" or "~" left behind
}

TEST_F(RemoteTest, LocalKeyboardComesFirst) {
    go_remote(ANSI_COLOUR);
    peer.send("x");
    // Makes sure the caller's byte has arrived before the local keys are queued, so the result
    // shows precedence and not order of arrival.
    ASSERT_EQ(fossil_peek(), 'x');
    FakeConsole::keys = {host::KEY_UP, 'q'};
    EXPECT_EQ(keys(3), (std::vector<int>{host::KEY_UP, 'q', 'x'}));
}

TEST_F(RemoteTest, KeyReadyLooksAtTheCallerOnly) {
    go_remote(ANSI_COLOUR);
    FakeConsole::keys = {'l'};
    // A waiting local key is not reported, although get_key below still returns it before the
    // caller's 'r'.
    EXPECT_EQ(display().key_ready(), 0);
    peer.send("r");
    EXPECT_EQ(display().key_ready(), 1);
    EXPECT_EQ(fossil_peek(), 'r');  // peeking leaves it waiting
    EXPECT_EQ(fossil_peek(), 'r');
    EXPECT_EQ(keys(2), (std::vector<int>{'l', 'r'}));
    EXPECT_EQ(fossil_peek(), host::LINK_NOTHING_WAITING);
}

TEST_F(RemoteTest, WithoutLocalSideNothingIsEchoedOrReadLocally) {
    EXPECT_TRUE(fossil_open(peer.link(), LocalSide{}));
    EXPECT_TRUE(select_display(DISP_REMOTE | DISP_ANSI, 0));
    FakeConsole::keys = {'l'};
    peer.send("r");
    screen_print("text\n");
    // The local 'l' was queued first but stays unread, because LocalSide{} switches off both the
    // local keyboard and the echo.
    EXPECT_EQ(display().get_key(), 'r');
    EXPECT_EQ(FakeConsole::output, "");
    EXPECT_EQ(peer.received(), "text\r\n");
}

TEST_F(RemoteTest, StatusWordBits) {
    go_remote(ANSI_COLOUR);
    EXPECT_EQ(fossil_status(), host::LINK_CARRIER | host::LINK_OUTPUT_EMPTY);
    peer.send("k");
    EXPECT_EQ(fossil_status(),
              host::LINK_CARRIER | host::LINK_OUTPUT_EMPTY | host::LINK_DATA_WAITING);
    EXPECT_TRUE(carrier_present());
    fossil_purge_input();
    EXPECT_EQ(fossil_peek(), host::LINK_NOTHING_WAITING);
}

TEST_F(RemoteTest, PressEnterPromptGoesToTheCallersLastRowInEveryMode) {
    const struct {
        const char* mode;
        std::uint16_t flags;
        std::string move;  // what takes the caller's cursor to row 25
    } cases[] = {{"ANSI", ANSI_COLOUR, "\033[25;1H"},
                 {"AVATAR", DISP_AVATAR, std::string("\x16\x08\x19\x01", 4)},
                 {"neither", 0, "\033[25;1H"}};
    for (const auto& c : cases) {
        go_remote(c.flags);
        screen().cur_row = 3;
        // The answer is queued beforehand; otherwise wait_enter would block the test, which has no
        // other thread to press the key.
        peer.send("\r");
        wait_enter();
        const std::string sent = peer.received();
        // The comparison takes one character more than the move, so the tab must follow it
        // directly, with nothing sent before or between.
        EXPECT_EQ(sent.substr(0, c.move.size() + 1), c.move + "\t") << c.mode;
        EXPECT_NE(sent.find("Press ENTER to continue."), std::string::npos) << c.mode << sent;
        // The prompt is written on the last row, but the program's own idea of the cursor row must
        // come back unchanged.
        EXPECT_EQ(screen().cur_row, 3) << c.mode;
    }
}

TEST_F(RemoteTest, MessageLineGoesToTheCallerWhileTheCarrierIsPresent) {
    go_remote(ANSI_COLOUR);
    message_line("\nTARN-KEL: exit(2)\n");
    // Both line feeds of the text become CR LF, and one further line end is added. Nothing is
    // echoed locally, even though go_remote switched the echo on.
    EXPECT_EQ(peer.received(), "\r\nTARN-KEL: exit(2)\r\n\r\n");
    EXPECT_EQ(FakeConsole::output, "");
}

TEST_F(RemoteTest, ExitStepsPurgeTheLinkAndLeaveTheCallerConnected) {
    fossil_state().remote = true;
    go_remote(ANSI_COLOUR);
    peer.send("typed ahead");
    fossil_exit_release();
    // What the caller typed ahead is thrown away at exit, while the link itself stays up so that
    // the BBS can carry on with the call.
    EXPECT_EQ(fossil_peek(), host::LINK_NOTHING_WAITING);
    EXPECT_TRUE(carrier_present());
}

}  // namespace
}  // namespace tk::test
