/*
 * Builds the sequences as strings and leaves sending to the callers. The move functions take
 * coordinates counted from 0 and add 1, whereas ansi_position passes on numbers already counted
 * from 1.
 */
#include "term/sequences.h"

#include <cstdio>

namespace tk {

namespace {

std::string format2(const char* format, int a, int b) {
    char text[32];
    int n = std::snprintf(text, sizeof text, format, a, b);
    return n < 0 ? std::string() : std::string(text);
}

// PC colour index to ANSI colour number.
constexpr int ANSI_COLOUR_MAP[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

std::string ansi_move(int row, int col) {
    return format2("\033[%d;%dH", row + 1, col + 1);
}

std::string ansi_move_clear_eol(int row, int col) {
    return format2("\033[%d;%dH\033[K", row + 1, col + 1);
}

std::string ansi_clear_screen() {
    return "\033[H\033[0;30;36m\033[2J";
}

// Bit 3 selects bold and bit 7 is dropped. Attribute 0x1E in colour gives background 40 + 4 and
// foreground 30 + 3, so ESC[1;44;33m.
std::string ansi_colour(std::uint8_t attr, bool colour) {
    attr &= 0x7F;
    if (!colour && (attr & 0x70) != 0) return "\033[7;47;30m";
    int background = 40 + ANSI_COLOUR_MAP[attr >> 4];
    int foreground = 30 + ANSI_COLOUR_MAP[attr & 0x07];
    return format2((attr & 0x08) ? "\033[1;%d;%dm" : "\033[0;%d;%dm", background, foreground);
}

std::string ansi_position(int row, int col) {
    return format2("\033[%d;%df", row, col);
}

// Adding 1 also keeps row 0 and column 0 from becoming zero bytes, which would cut the sequence
// short when send_avatar passes it as a C string.
std::string avatar_move(int row, int col) {
    return {'\x16', '\x08', static_cast<char>(row + 1), static_cast<char>(col + 1)};
}

std::string avatar_move_clear_eol(int row, int col) {
    return avatar_move(row, col) + "\x16\x07";
}

std::string avatar_clear_screen() {
    return "\x0C";
}

}  // namespace tk
