// The keyboard BIOS stand-in: terminal input decoded into PC key codes (the character
// code, or 256 + scan code for keys without one).
#pragma once
#include <string_view>

namespace tk::host {

// Keys with a character code.
constexpr int KEY_BACKSPACE = 0x08, KEY_TAB = 0x09, KEY_ENTER = '\r', KEY_ESC = 0x1B;
// Keys without one: 256 + scan code.
constexpr int KEY_HOME = 0x147, KEY_UP = 0x148, KEY_PGUP = 0x149, KEY_LEFT = 0x14B,
              KEY_RIGHT = 0x14D, KEY_END = 0x14F, KEY_DOWN = 0x150, KEY_PGDN = 0x151,
              KEY_INS = 0x152, KEY_DEL = 0x153, KEY_SHIFT_TAB = 0x10F, KEY_CTRL_LEFT = 0x173,
              KEY_CTRL_RIGHT = 0x174, KEY_ALT_M = 0x132;

// Waits for one key (the screen is flushed first). Keys queued by inject_key come first.
int read_key();
// Console input status: nonzero when a key is waiting.
int key_waiting();
// Reads one key without echo for a yes/no question at start-up (same as read_key).
int read_key_no_echo();

// Test support: keys to be returned by read_key before any terminal input.
void inject_key(int code);
void inject_keys(std::string_view text);  // one key per byte
void clear_injected_keys();
// The keyboard as a start finds it: no injected keys, no undecoded bytes, input not ended, no
// end-of-input handler.
void reset_keyboard();

// Bytes read from the terminal ahead of their time (while waiting for a cursor report):
// they are decoded by read_key before anything newer.
void keyboard_push_input(std::string_view bytes);
// When standard input has ended (no terminal, or it went away) read_key returns ESC; after
// a few such reads it calls `handler` (the program's end) when one is installed.
void keyboard_on_end_of_input(void (*handler)());

}  // namespace tk::host
