// The routine sets that fill the display driver's slots.
#pragma once

namespace tk {

// Video BIOS, display page 0, and the keyboard BIOS.
namespace bios {
void put_string(const char* text);
void put_char(int ch);
int get_key();
int key_ready();
void move_to(int row, int col);
void move_clear_eol(int row, int col);
void clear_screen();
// Scrolls rows 0..last_row up one line (blank line in attribute 0x07); cur_row = last_row.
void scroll();
}  // namespace bios

// Cells written straight into the text screen; the hardware cursor stays put.
namespace direct {
void put_string(const char* text);
void put_char(int ch);
void move_to(int row, int col);
void move_clear_eol(int row, int col);
void clear_screen();
}  // namespace direct

// The standard output stream (local ANSI).
namespace console {
void put_string(const char* text);
void put_char(int ch);
}  // namespace console

// ANSI cursor routines, sent with the put_string in force.
namespace ansi {
void move_to(int row, int col);
void move_clear_eol(int row, int col);
void clear_screen();
}  // namespace ansi

// AVATAR cursor routines, sent to the remote caller only.
namespace avatar {
void move_to(int row, int col);
void move_clear_eol(int row, int col);
void clear_screen();
}  // namespace avatar

}  // namespace tk
