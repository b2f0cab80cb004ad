// Terminal input to PC key codes: a pure function of the bytes, so that every sequence of
// xterm, VT220, the Linux console, rxvt and tmux/screen can be checked in a table.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tk::host {

enum class KeyStatus {
    key,        // `code` holds a key code
    ignored,    // a sequence without a PC key (unknown or malformed): drop `used` bytes
    need_more,  // the bytes so far begin a sequence; wait for more
};

struct DecodedKey {
    KeyStatus status = KeyStatus::need_more;
    int code = 0;
    std::size_t used = 0;
};

// Decodes the key at the start of `input`. With `final` set no further bytes are coming
// soon (the short wait after ESC has passed), so a sequence cut short is taken as it
// stands: a lone ESC is the ESC key. With `final` set and non-empty input, `used` >= 1.
DecodedKey decode_key(std::string_view input, bool final);

// Key sequences a terminal names (from its terminfo entry) with the PC keys they stand for.
using KeySequences = std::vector<std::pair<std::string, int>>;
// The named sequences decode_key does not already take as their keys.
KeySequences unknown_key_sequences(const KeySequences& named);
// decode_key that first takes the sequences of `extra`.
DecodedKey decode_key(std::string_view input, bool final, const KeySequences& extra);

// All keys in `input`, as if it arrived at once and nothing followed.
std::vector<int> decode_keys(std::string_view input);

// The same for a remote caller's bytes. The caller's terminal speaks CP437, not UTF-8, so
// every byte but ESC and DEL is the key of its code; ESC starts the cursor and editing keys
// of ANSI terminals (ESC [ and ESC O forms, BBS terminals' ESC [ K for End and ESC [ @ for
// Ins) and ESC TAB is Shift-Tab. ESC before any other byte is the ESC key, and a sequence
// still cut short when `final` is set is dropped whole.
DecodedKey decode_caller_key(std::string_view input, bool final);

}  // namespace tk::host
