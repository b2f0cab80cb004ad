#include "host/screen/key_decoder.h"

#include "host/cp437.h"
#include "host/files/dos_case.h"
#include "host/screen/keyboard.h"

namespace tk::host {
namespace {

constexpr int KEY_CTRL_AT = 0x103;
constexpr int KEY_CTRL_HOME = 0x177, KEY_CTRL_END = 0x175, KEY_CTRL_PGUP = 0x184,
              KEY_CTRL_PGDN = 0x176, KEY_F1 = 0x13B, KEY_F11 = 0x185, KEY_F12 = 0x186;
// Longest escape sequence taken apart; anything longer is dropped as noise.
constexpr std::size_t kMaxSequence = 32;

DecodedKey key(int code, std::size_t used) {
    return {KeyStatus::key, code, used};
}
DecodedKey ignored(std::size_t used) {
    return {KeyStatus::ignored, 0, used};
}
DecodedKey need_more() {
    return {KeyStatus::need_more, 0, 0};
}

// Alt + letter: 256 + the scan code of the letter's key.
int alt_letter(char c) {
    static constexpr unsigned char kScan[26] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    return is_alpha(c) ? 0x100 + kScan[to_upper(c) - 'A'] : 0;
}

// Function key n (1-12).
int function_key(int n) {
    if (n <= 10) return KEY_F1 + n - 1;
    return n == 11 ? KEY_F11 : KEY_F12;
}

// The modifier number of a CSI parameter (1 none, 1 + 1 shift, + 2 alt, + 4 ctrl).
bool has_ctrl(int modifier) {
    return modifier > 1 && ((modifier - 1) & 4) != 0;
}

int cursor_key(char final_byte, bool ctrl) {
    switch (final_byte) {
        case 'A':
            return KEY_UP;
        case 'B':
            return KEY_DOWN;
        case 'C':
            return ctrl ? KEY_CTRL_RIGHT : KEY_RIGHT;
        case 'D':
            return ctrl ? KEY_CTRL_LEFT : KEY_LEFT;
        case 'H':
            return ctrl ? KEY_CTRL_HOME : KEY_HOME;
        case 'F':
            return ctrl ? KEY_CTRL_END : KEY_END;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return function_key(final_byte - 'P' + 1);
        default:
            return 0;
    }
}

// ESC [ n ~ (VT220, xterm, Linux console; rxvt ends ctrl forms in '^').
int tilde_key(int n, bool ctrl) {
    switch (n) {
        case 1:
        case 7:
            return ctrl ? KEY_CTRL_HOME : KEY_HOME;
        case 2:
            return KEY_INS;
        case 3:
            return KEY_DEL;
        case 4:
        case 8:
            return ctrl ? KEY_CTRL_END : KEY_END;
        case 5:
            return ctrl ? KEY_CTRL_PGUP : KEY_PGUP;
        case 6:
            return ctrl ? KEY_CTRL_PGDN : KEY_PGDN;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return function_key(n - 10);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return function_key(n - 11);
        case 23:
        case 24:
            return function_key(n - 12);
        default:
            return 0;
    }
}

// ESC O x: the application-mode cursor and keypad keys, rxvt's ctrl-arrows.
int ss3_key(char final_byte, int modifier) {
    if (int k = cursor_key(final_byte, has_ctrl(modifier))) return k;
    switch (final_byte) {
        case 'a':
            return KEY_UP;
        case 'b':
            return KEY_DOWN;
        case 'c':
            return KEY_CTRL_RIGHT;
        case 'd':
            return KEY_CTRL_LEFT;
        case 'M':
            return '\r';
        case 'j':
            return '*';
        case 'k':
            return '+';
        case 'm':
            return '-';
        case 'n':
            return '.';
        case 'o':
            return '/';
        default:
            break;
    }
    if (final_byte >= 'p' && final_byte <= 'y') return '0' + (final_byte - 'p');
    return 0;
}

// The end of an overlong sequence: the rest of its parameter bytes and its final byte.
std::size_t skip_overlong(std::string_view in, std::size_t i) {
    while (i < in.size() && in[i] >= 0x20 && in[i] <= 0x3F)
        ++i;
    if (i < in.size() && in[i] >= 0x40 && in[i] <= 0x7E) ++i;
    return i;
}

struct Params {
    int first = 0;  // 0 when absent
    int modifier = 1;
    int count = 0;
    bool unknown = false;  // private parameter or intermediate bytes
};

// Decodes ESC [ ... or ESC O ... starting at `start` (the first byte after the introducer).
// `caller`: the bytes come from a remote caller's terminal.
DecodedKey decode_sequence(std::string_view in, std::size_t start, bool ss3, bool final,
                           bool caller) {
    Params p;
    int value = 0;
    bool have_value = false;
    for (std::size_t i = start; i < in.size(); ++i) {
        if (i >= kMaxSequence) return ignored(skip_overlong(in, i));
        unsigned char c = static_cast<unsigned char>(in[i]);
        if (c >= '0' && c <= '9') {
            value = value < 1000 ? value * 10 + (c - '0') : value;
            have_value = true;
        } else if (c == ';') {
            if (p.count == 0) p.first = have_value ? value : 0;
            ++p.count;
            value = 0;
            have_value = false;
        } else if (c >= 0x20 && c <= 0x3F) {
            p.unknown = true;
        } else if (c >= 0x40 && c <= 0x7E) {
            if (p.count == 0) {
                if (p.first == 0) p.first = have_value ? value : 0;
            } else if (p.count == 1 && have_value) {
                p.modifier = value;
            }
            if (p.unknown) return ignored(i + 1);
            char f = static_cast<char>(c);
            int code = 0;
            if (ss3) {
                code = ss3_key(f, p.modifier);
            } else if (caller && p.count == 0 && p.first == 0 && (f == 'K' || f == '@')) {
                code = f == 'K' ? KEY_END : KEY_INS;  // SyncTERM and other BBS terminals
            } else if (f == '~' || f == '^' || f == '$' || f == '@') {
                code = tilde_key(p.first, f == '^' || has_ctrl(p.modifier));
            } else if (f == 'Z') {
                code = KEY_SHIFT_TAB;
            } else if (f >= 'a' && f <= 'd') {  // rxvt shift-arrows
                code = cursor_key(to_upper(f), false);
            } else {
                // ESC [ 5 D: ctrl-arrows of old xterm and screen. Other first parameters
                // are reports (ESC [ row ; col R), not keys.
                bool old_ctrl = p.count == 0 && p.first == 5;
                if (p.first <= 1 || old_ctrl)
                    code = cursor_key(f, old_ctrl || has_ctrl(p.modifier));
            }
            return code ? key(code, i + 1) : ignored(i + 1);
        } else {
            return ignored(i);  // a control byte cuts the sequence off
        }
    }
    return final ? ignored(in.size()) : need_more();
}

DecodedKey decode_escape(std::string_view in, bool final, bool caller) {
    if (in.size() < 2) return final ? key(KEY_ESC, 1) : need_more();
    char c = in[1];
    if (c == '[') {
        // A caller's ESC [ cut short is a sequence that lost its end on the line.
        if (in.size() == 2) return final ? (caller ? ignored(2) : key(KEY_ESC, 1)) : need_more();
        if (in[2] == '[') {  // Linux console F1-F5: ESC [ [ A..E
            if (in.size() == 3) return final ? ignored(3) : need_more();
            char f = in[3];
            return (f >= 'A' && f <= 'E') ? key(function_key(f - 'A' + 1), 4) : ignored(4);
        }
        return decode_sequence(in, 2, false, final, caller);
    }
    if (c == 'O') {
        if (in.size() == 2) {
            if (!final) return need_more();
            return caller ? key(KEY_ESC, 1) : key(alt_letter('O'), 2);
        }
        return decode_sequence(in, 2, true, final, caller);
    }
    if (c == '\t') return key(KEY_SHIFT_TAB, 2);  // the Linux console's Shift-Tab
    if (int alt = caller ? 0 : alt_letter(c)) return key(alt, 2);
    return key(KEY_ESC, 1);
}

// A UTF-8 character maps back to the CP437 byte with that glyph; others are dropped.
// Bytes that are not UTF-8 pass as they are (a terminal sending CP437 or Latin-1).
DecodedKey decode_utf8(std::string_view in, bool final) {
    unsigned char lead = static_cast<unsigned char>(in[0]);
    std::size_t len = lead >= 0xC2 && lead <= 0xDF   ? 2
                      : lead >= 0xE0 && lead <= 0xEF ? 3
                      : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                     : 0;
    if (len == 0) return key(lead, 1);
    char32_t cp = lead & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (std::size_t i = 1; i < len; ++i) {
        if (i >= in.size()) return final ? ignored(i) : need_more();
        unsigned char c = static_cast<unsigned char>(in[i]);
        if ((c & 0xC0) != 0x80) return key(lead, 1);
        cp = (cp << 6) | (c & 0x3F);
    }
    int byte = cp437_from_unicode(cp);
    return byte >= 0x80 ? key(byte, len) : ignored(len);
}

}  // namespace

DecodedKey decode_key(std::string_view input, bool final) {
    if (input.empty()) return need_more();
    unsigned char b = static_cast<unsigned char>(input[0]);
    if (b == 0x1B) return decode_escape(input, final, false);
    if (b == 0x7F) return key(KEY_BACKSPACE, 1);
    if (b == 0x00) return key(KEY_CTRL_AT, 1);
    if (b >= 0x80) return decode_utf8(input, final);
    return key(b, 1);
}

KeySequences unknown_key_sequences(const KeySequences& named) {
    KeySequences unknown;
    for (const auto& [seq, code] : named) {
        if (seq.empty()) continue;
        const DecodedKey d = decode_key(seq, true);
        if (d.status != KeyStatus::key || d.code != code || d.used != seq.size())
            unknown.emplace_back(seq, code);
    }
    return unknown;
}

DecodedKey decode_key(std::string_view input, bool final, const KeySequences& extra) {
    for (const auto& [seq, code] : extra) {
        if (input.starts_with(seq)) return key(code, seq.size());
        if (!final && std::string_view(seq).starts_with(input)) return need_more();
    }
    return decode_key(input, final);
}

DecodedKey decode_caller_key(std::string_view input, bool final) {
    if (input.empty()) return need_more();
    unsigned char b = static_cast<unsigned char>(input[0]);
    if (b == 0x1B) return decode_escape(input, final, true);
    if (b == 0x7F) return key(KEY_BACKSPACE, 1);  // most terminals' Backspace key
    return key(b, 1);
}

std::vector<int> decode_keys(std::string_view input) {
    std::vector<int> keys;
    while (!input.empty()) {
        DecodedKey k = decode_key(input, true);
        if (k.status == KeyStatus::key) keys.push_back(k.code);
        input.remove_prefix(k.used);
    }
    return keys;
}

}  // namespace tk::host
