// The message format engine: rewrites a catalogue text in place, replacing placeholders
// "^nnTFww" by their arguments, dropping optional "[...]" sections whose argument is
// missing, and folding the literal pairs "^^", "[[" and "]]".
#pragma once
#include "text/msg_args.h"

namespace tk {

constexpr int MSG_MAX_TEXT = 240;  // longest formatted text

// The failures of msg_format; each is the number of the message that tells it (message
// numbers without a catalogue entry).
constexpr int FMT_INVALID_PLACEHOLDER = 0x0873;
constexpr int FMT_TOO_LONG = 0x0875;
constexpr int FMT_UNBALANCED = 0x0876;
enum class FormatError : int {
    none = 0,
    invalid_placeholder = FMT_INVALID_PLACEHOLDER,
    too_long = FMT_TOO_LONG,
    unbalanced = FMT_UNBALANCED,
};

// Formats `text` in place. The buffer must hold at least MSG_MAX_TEXT + 1 bytes (or the
// text's own length + 1 when that is more): the text never grows beyond either. On an
// error the text is left as far as it got.
[[nodiscard]] FormatError msg_format(char* text, MsgArgs args);

}  // namespace tk
