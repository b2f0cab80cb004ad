#include <algorithm>
#include <string>
#include <string_view>

#include "term/screen_text.h"

namespace tk {

namespace {

constexpr unsigned char ESC = 0x1B, CTRL_V = 0x16, CTRL_Y = 0x19;
constexpr std::size_t ANSI_COLOUR_MAX = 16;

unsigned char shown_as_data(unsigned char c) {
    return static_cast<unsigned char>(c | 0x80);
}

// The length of an ANSI colour sequence (ESC [ digits and ';' then 'm', at most 16 bytes)
// at the start of `s`; 0 when it is not one.
std::size_t ansi_colour_length(std::string_view s) {
    if (s.size() < 3 || s[1] != '[') return 0;
    for (std::size_t i = 2; i < s.size() && i < ANSI_COLOUR_MAX; ++i) {
        const char c = s[i];
        if (c == 'm') return i + 1;
        if (!(c >= '0' && c <= '9') && c != ';') return 0;
    }
    return 0;
}

// The printer's own codes ^F, ^O, ^P and ^X take argument bytes; an argument it does not
// know it prints as it is. The bytes of the code at `text[i]` as the filter lets them out: a
// control byte the printer would print is shown as data.
std::size_t printer_code(std::string_view text, std::size_t i, std::string& out) {
    const auto code = static_cast<unsigned char>(text[i]);
    out += static_cast<char>(code);
    auto arg = [&](std::size_t k, bool swallowed) {
        const auto a = static_cast<unsigned char>(text[i + k]);
        const bool control = a < 0x20 || a == 0x7F;
        out += static_cast<char>(control && !swallowed ? shown_as_data(a) : a);
    };
    if (i + 1 >= text.size()) return 1;
    const auto x = static_cast<unsigned char>(text[i + 1]);
    if (code == 0x06) {  // ^F: these arguments print nothing
        arg(1, (x >= 1 && x <= 7) || x == 11 || x == 12 || (x >= 14 && x <= 18) ||
                   (x >= 20 && x <= 25));
        return 2;
    }
    if (code != 0x10) {  // ^O and ^X print every control byte they are given
        arg(1, false);
        return 2;
    }
    const std::string_view two = "BFLQX", four = "KNOP", one = "YZ";
    if (four.find(static_cast<char>(x)) != std::string_view::npos) {
        const std::size_t n = std::min<std::size_t>(4, text.size() - i - 1);
        for (std::size_t k = 1; k <= n; ++k)
            arg(k, k > 1);  // the three bytes after the letter are taken, never printed
        return 1 + n;
    }
    if (one.find(static_cast<char>(x)) != std::string_view::npos && i + 2 < text.size()) {
        arg(1, false);
        arg(2, true);
        return 3;
    }
    arg(1, false);
    if (two.find(static_cast<char>(x)) != std::string_view::npos && i + 2 < text.size()) {
        arg(2, false);
        return 3;
    }
    return 2;
}

}  // namespace

std::string data_text(std::string_view text, int field_width) {
    std::string out;
    out.reserve(text.size());
    int column = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case ESC:
                if (const std::size_t n = ansi_colour_length(text.substr(i))) {
                    out.append(text, i, n);
                    i += n;
                    continue;
                }
                break;
            case CTRL_V:
                // ^V^A with its attribute (and the escaped form ^V^A 0x10 attribute), ^V^B.
                if (i + 2 < text.size() && text[i + 1] == 1) {
                    const std::size_t n = text[i + 2] == 0x10 ? 4 : 3;
                    if (i + n <= text.size()) {
                        out.append(text, i, n);
                        i += n;
                        continue;
                    }
                } else if (i + 1 < text.size() && text[i + 1] == 2) {
                    out.append(text, i, 2);
                    i += 2;
                    continue;
                }
                break;
            case CTRL_Y:
                // A run of one printable character that stays inside the field.
                if (i + 2 < text.size()) {
                    const auto ch = static_cast<unsigned char>(text[i + 1]);
                    const auto count = static_cast<unsigned char>(text[i + 2]);
                    if (ch >= 0x20 && ch != 0x7F && column + count <= field_width) {
                        out.append(text, i, 3);
                        column += count;
                        i += 3;
                        continue;
                    }
                }
                break;
            case 0x06:  // ^F, ^O, ^P, ^X: the printer's own codes, their arguments no command
            case 0x0F:
            case 0x10:
            case 0x18:
                i += printer_code(text, i, out);
                continue;
            case 0x07:  // BEL
            case 0x08:  // BS
            case 0x0C:  // FF
            case 0x0D:  // CR
            case 0x0E:  // SO: another character set
                break;
            default:
                out += static_cast<char>(c);
                if (c >= 0x20) ++column;
                ++i;
                continue;
        }
        out += static_cast<char>(shown_as_data(c));
        ++column;
        ++i;
    }
    return out;
}

std::string data_view(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) c = static_cast<char>(shown_as_data(b));
    }
    return out;
}

}  // namespace tk
