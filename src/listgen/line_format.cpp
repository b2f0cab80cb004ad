/*
 * Cleans and lays out single lines of text: it removes embedded codes and escape sequences,
 * filters by level, groups digits, centres, breaks and trims. Most functions depend only on their
 * arguments, but EscapeStripper remembers line drawing from one call to the next, so the lines of
 * a text must go through the same object in order. byte_at() yields 0 past the end, which lets the
 * parsers look ahead at a code cut off by the end of a line.
 */
#include "listgen/line_format.h"

#include <algorithm>
#include <cctype>

#include "runtime/program_exit.h"
#include "text/assertion.h"

namespace tk::listgen {
namespace {

constexpr const char* kModule = "listgen";
constexpr std::string_view kLevelLetters = "TDLNWPFECASH";
constexpr int kMaxRoom = 512;

unsigned char byte_at(const std::string& text, std::size_t pos) {
    return pos < text.size() ? static_cast<unsigned char>(text[pos]) : 0;
}

// How many bytes the embedded code starting at `pos` takes; `cut` is set when the text ends
// at the code.
std::size_t code_length(const std::string& text, std::size_t pos, bool& cut) {
    // The result may reach past the end of the text when a code is incomplete, so the caller has
    // to limit it. Without `cut` it is at least 1, which keeps the loop in strip_codes() moving.
    unsigned char c = byte_at(text, pos);
    unsigned char next = byte_at(text, pos + 1);
    switch (c) {
        case 0x06:
            return 2;
        case 0x0F:
            switch (next) {
                case 'C':
                case 'D':
                case 'F':
                case 'S':
                    cut = true;
                    return 0;
                case 'R': {
                    std::size_t end = pos + 2;
                    // This code runs up to the next control byte, which is left to be examined on
                    // its own.
                    while (end < text.size() && byte_at(text, end) >= 0x20)
                        ++end;
                    return end - pos;
                }
                case 'U':
                    return 3;
                case 'V':
                    return 7;
                default:
                    return 2;
            }
        case 0x10:
            return (next == 'B' || next == 'L' || next == 'Q' || next == 'X') ? 3 : 2;
        case 0x16:
            if (next == 0x01) return byte_at(text, pos + 2) == 0x10 ? 4 : 3;
            if (next >= 0x02 && next <= 0x07) return 2;
            if (next == 0x08) return 4;
            return 1;
        case 0x19:
            return 3;
        default:
            return 1;
    }
}

bool is_letter(unsigned char c) {
    return std::isalpha(c) != 0;
}
bool is_letter_or_digit(unsigned char c) {
    return std::isalnum(c) != 0;
}

char map_box_character(unsigned char c, bool line_drawing) {
    if (line_drawing) {
        // With line drawing on, only 'j' to 'x' are replaced: 'q' becomes '-', 'x' becomes '|' and
        // 'j' becomes '+'.
        if (c < 'j' || c > 'x') return static_cast<char>(c);
        if (c >= 'o' && c <= 's') return '-';
        return c == 'x' ? '|' : '+';
    }
    switch (c) {
        case 186:
            return '|';
        case 187:
        case 188:
        case 200:
        case 201:
            return '+';
        case 205:
            return '-';
        default:
            return static_cast<char>(c);
    }
}

// The position in kLevelLetters is the level: 'T' is 0, 'H' is 11, and other bytes give -1.
int level_index(unsigned char c) {
    std::size_t at = kLevelLetters.find(static_cast<char>(c));
    return (c == 0 || at == std::string_view::npos) ? -1 : static_cast<int>(at);
}

}  // namespace

void strip_codes(std::string& text) {
    TK_ASSERT(!text.empty(), kModule);
    std::size_t pos = 0;
    while (pos < text.size()) {
        unsigned char c = byte_at(text, pos);
        if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') {
            ++pos;
            continue;
        }
        bool cut = false;
        std::size_t length = code_length(text, pos, cut);
        if (cut) {
            text.resize(pos);
            return;
        }
        // The position stays, because the byte that moves up into it may start another code.
        text.erase(pos, std::min(length, text.size() - pos));
    }
}

void EscapeStripper::strip(std::string& text) {
    TK_ASSERT(!text.empty(), kModule);
    std::size_t in = 0;
    std::size_t out = 0;
    const std::size_t size = text.size();
    auto at = [&](std::size_t pos) { return byte_at(text, pos); };
    while (in < size) {
        unsigned char c = at(in);
        if (c != 0x1B) {
            // Writing in place works because `out` never passes `in`: each step writes at most one
            // byte and reads at least one.
            text[out++] = map_box_character(c, line_drawing_);
            ++in;
            continue;
        }
        unsigned char next = at(in + 1);
        if (next == '(') {
            // A digit switches line drawing on and anything else switches it off: "ESC ( 0" starts
            // it, "ESC ( B" ends it.
            if (in + 2 < size) line_drawing_ = std::isdigit(at(in + 2)) != 0;
            in = std::min(in + 3, size);
        } else if (next == '<' || next == '=' || next == '>') {
            in += 2;
        } else if (next == '[') {
            in += 2;
            // The first letter ends the sequence, as the 'm' does in "ESC [ 1 ; 3 1 m". Without a
            // letter the rest of the line is dropped.
            while (in < size && !is_letter(at(in)))
                ++in;
            in = std::min(in + 1, size);
        } else {
            ++in;
            while (in < size && !is_letter_or_digit(at(in)))
                ++in;
            in = std::min(in + 1, size);
        }
    }
    text.resize(out);
}

std::string group_number(std::uint64_t value) {
    std::string digits = std::to_string(value);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 becomes
        // "1,234,567", then 5 blanks in front fill the 14 columns. A longer result is not cut.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    constexpr std::size_t kWidth = 14;
    if (grouped.size() < kWidth) grouped.insert(0, kWidth - grouped.size(), ' ');
    return grouped;
}

std::string centre_line(std::string_view text, int width) {
    TK_ASSERT(!text.empty(), kModule);
    const std::size_t limit = static_cast<std::size_t>(std::clamp(width, 0, 136));
    std::string line;
    // 21 characters in a width of 80 get (80 - 21) / 2 = 29 blanks in front and none behind. Text
    // wider than the limit is left whole.
    if (text.size() < limit) line.assign((limit - text.size()) / 2, ' ');
    line += text;
    return line;
}

int break_at_blank(std::string_view text, int room) {
    if (room < 0 || room > kMaxRoom) program_exit(EXIT_INTERNAL_ERROR);
    const std::size_t n = std::min(static_cast<std::size_t>(room), text.size());
    // "hello world" with room 8 breaks at 5, and the blank stays at the start of the rest.
    // Position 0 is not tried, so a leading blank never gives an empty piece. Text that fits
    // returns its full length.
    for (std::size_t pos = n; pos >= 1; --pos) {
        if (pos == text.size() || text[pos] == ' ') return static_cast<int>(pos);
    }
    // No blank was found, so the word is split at the full room.
    return n == 0 ? 0 : room;
}

bool level_filter(std::string& text, int level) {
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        if (text[pos] != 0x10) continue;
        // An 'L' here is always taken as the marker, so it never counts as a bare level letter.
        const bool cut_marker = byte_at(text, pos + 1) == 'L';
        const std::size_t letter_at = cut_marker ? pos + 2 : pos + 1;
        const int index = level_index(byte_at(text, letter_at));
        // At level 3, 0x10 'D' (index 1) returns true with the text unchanged, while 0x10 'L' 'D'
        // cuts the line at the code, ends it with LF and returns false.
        if (index >= 0 && index < level) {
            if (!cut_marker) return true;
            text[pos] = '\n';
            text.resize(pos + 1);
            return false;
        }
        // Continues behind the letter; the limit covers a code cut off by the end of the text.
        pos = std::min(letter_at, text.size());
    }
    return false;
}

void trim_line_end(std::string& text) {
    std::size_t end = text.find_last_not_of(" \t\r\n");
    // A line of nothing but blanks and line ends becomes empty.
    text.resize(end == std::string::npos ? 0 : end + 1);
}

}  // namespace tk::listgen
