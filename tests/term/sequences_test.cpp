/*
 * Pins the exact bytes of the cursor, clear and colour sequences for ANSI and AVATAR output by
 * comparing them with literal strings.
 */
#include "term/sequences.h"

#include <gtest/gtest.h>

namespace tk {
namespace {

TEST(Sequences, CursorSequences) {
    EXPECT_EQ(ansi_move(0, 0), "\033[1;1H");
    EXPECT_EQ(ansi_move(24, 79), "\033[25;80H");
    EXPECT_EQ(ansi_move_clear_eol(4, 9), "\033[5;10H\033[K");
    EXPECT_EQ(ansi_clear_screen(), "\033[H\033[0;30;36m\033[2J");
    // Unlike ansi_move, which turns the zero-based 4, 9 into 5;10, this one puts its numbers out
    // unchanged.
    EXPECT_EQ(ansi_position(5, 10), "\033[5;10f");
    EXPECT_EQ(avatar_move(4, 9), std::string("\x16\x08\x05\x0A", 4));
    EXPECT_EQ(avatar_move_clear_eol(0, 79), std::string("\x16\x08\x01\x50\x16\x07", 6));
    EXPECT_EQ(avatar_clear_screen(), "\x0C");
}

TEST(Sequences, AnsiColour) {
    // In 0x1E the low digit E is bright plus 6, giving 1 and 33, and the high digit 1 gives 44.
    // 0x9E yields the same bytes: the top bit changes nothing there.
    const struct {
        std::uint8_t attr;
        bool colour;
        const char* bytes;
    } cases[] = {
        {0x1E, true, "\033[1;44;33m"},  {0x03, true, "\033[0;40;36m"},
        {0x4F, true, "\033[1;41;37m"},  {0x4F, false, "\033[7;47;30m"},
        {0x0F, false, "\033[1;40;37m"}, {0x00, true, "\033[0;40;30m"},
        {0x71, true, "\033[0;47;34m"},  {0x26, true, "\033[0;42;33m"},
        {0x9E, true, "\033[1;44;33m"},  {0x85, false, "\033[0;40;35m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ansi_colour(c.attr, c.colour), c.bytes)
            << std::hex << int(c.attr) << (c.colour ? " colour" : " mono");
}

}  // namespace
}  // namespace tk
