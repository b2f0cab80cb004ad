#include "host/console.h"

#include <gtest/gtest.h>

#include <string>

#include "host/cp437.h"
#include "host/keyboard.h"

namespace tk::host {
namespace {

TEST(Console, WriteTurnsCp437IntoUtf8AndLineFeedsIntoCrLf) {
    std::string out;
    console_capture(&out);
    console_write("\033[1;37mOK\xb0\xdb\n");
    console_capture(nullptr);
    EXPECT_EQ(out, "\033[1;37mOK\xe2\x96\x91\xe2\x96\x88\r\n");
}

TEST(Console, CursorPositionIsUnansweredWhenCaptured) {
    std::string out;
    console_capture(&out);
    int row = -5, col = -5;
    EXPECT_FALSE(console_cursor_position(row, col));
    console_capture(nullptr);
}

TEST(Cp437, EveryByteRoundTripsThroughItsGlyph) {
    for (int b = 0x80; b < 256; ++b)
        EXPECT_EQ(cp437_from_unicode(cp437_glyph(static_cast<std::uint8_t>(b))), b);
    EXPECT_EQ(cp437_utf8(0x41), "A");
    EXPECT_EQ(cp437_utf8(0x01), "\xe2\x98\xba");
    EXPECT_EQ(cp437_from_unicode(U'\u20ac'), -1);
}

TEST(Keyboard, InjectedKeysComeFirstAndInOrder) {
    inject_key(KEY_UP);
    inject_keys("q\r");
    EXPECT_EQ(key_waiting(), 1);
    EXPECT_EQ(read_key(), KEY_UP);
    EXPECT_EQ(read_key(), 'q');
    EXPECT_EQ(read_key(), '\r');
    inject_keys("zz");
    clear_injected_keys();
    keyboard_push_input("\033[B");
    EXPECT_EQ(read_key(), KEY_DOWN);
}

}  // namespace
}  // namespace tk::host
