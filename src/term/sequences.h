// The ANSI and AVATAR byte sequences the terminal routines and the printer send.
#pragma once
#include <cstdint>
#include <string>

namespace tk {

std::string ansi_move(int row, int col);            // ESC[r;cH, counted from 1
std::string ansi_move_clear_eol(int row, int col);  // ESC[r;cH ESC[K
std::string ansi_clear_screen();
// ESC[1;b;fm / ESC[0;b;fm for attribute a (0..0x7F); ESC[7;47;30m for a background colour
// on a monochrome display.
std::string ansi_colour(std::uint8_t attr, bool colour);
// The position code of an AVATAR ^V 8 sequence, r and c as received (counted from 1).
std::string ansi_position(int row, int col);

std::string avatar_move(int row, int col);  // 0x16 0x08 row+1 col+1
std::string avatar_move_clear_eol(int row, int col);
std::string avatar_clear_screen();

inline constexpr char ANSI_CURSOR_UP[] = "\033[1A";
inline constexpr char ANSI_CURSOR_DOWN[] = "\033[1B";
inline constexpr char ANSI_CURSOR_RIGHT[] = "\033[1C";
inline constexpr char ANSI_CURSOR_LEFT[] = "\033[1D";  // also the backspace
inline constexpr char ANSI_CLEAR_EOL[] = "\033[K";

}  // namespace tk
