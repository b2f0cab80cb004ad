#include "text/format.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "host/clock.h"
#include "host/files/dos_case.h"
#include "text/assertion.h"

namespace tk {
namespace {

constexpr const char* kModule = "ml_csf";
constexpr std::size_t kPlaceholderLength = 7;
constexpr unsigned char kMissingMark = 0x80;
constexpr std::size_t kConversionSize = 96;  // longest conversion is 80 characters

struct Placeholder {
    int arg = 0;
    char type = 0;
    char flag = 0;
    int width = 0;
};

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_hex_digit(char c) {
    return is_digit(c) || (c >= 'A' && c <= 'F');
}
bool flag_in(char flag, char low, char high) {
    return flag >= low && flag <= high;
}

bool read_placeholder(const char* p, Placeholder& ph) {
    if (!is_digit(p[1]) || !is_digit(p[2]) || !is_digit(p[5]) || !is_digit(p[6])) return false;
    ph.arg = (p[1] - '0') * 10 + (p[2] - '0');
    ph.type = host::to_upper(p[3]);
    ph.flag = host::to_upper(p[4]);
    ph.width = (p[5] - '0') * 10 + (p[6] - '0');
    if (ph.arg < 1) return false;
    const int w = ph.width;
    switch (ph.type) {
        case 'A':
        case 'R':
            return flag_in(ph.flag, '0', '1') && w >= 1 && w <= 80;
        case 'B':
            return is_hex_digit(ph.flag) && w >= 1 && w <= 32;
        case 'D':
        case 'L':
            return flag_in(ph.flag, '0', '7') && w >= 1 && w <= 10;
        case 'H':
            return flag_in(ph.flag, '0', '1') && w >= 1 && w <= 8;
        case 'P':
            return ph.flag == '0' && w == 6;
        case 'T':
            return flag_in(ph.flag, '0', '1') && w >= 1 && w <= 22;
        default:
            return false;
    }
}

// The text being formatted, with a mark on every byte that came from an argument. Those
// bytes are data: they never start a placeholder, open or close a section or fold as a
// literal pair, whatever they hold ("[", "]", "^", their pairs). Removing or inserting text
// moves the marks with it.
class Text {
  public:
    explicit Text(char* text)
        : text_(text), data_(std::max(std::strlen(text), std::size_t{MSG_MAX_TEXT}) + 2, 0) {}

    char* get() const { return text_; }
    char operator[](std::size_t at) const { return text_[at]; }
    // Whether the format character `c` stands at `at` as format syntax.
    bool is(std::size_t at, char c) const { return text_[at] == c && data_[at] == 0; }

    void erase(std::size_t at, std::size_t count) {
        const std::size_t len = std::strlen(text_);
        if (at >= len) return;
        if (count > len - at) count = len - at;
        std::memmove(text_ + at, text_ + at + count, len - at - count + 1);
        std::memmove(&data_[at], &data_[at + count], len - at - count + 1);
    }

    // Inserts the `n` bytes of a conversion at `at`; the text must have room for them.
    void insert_data(std::size_t at, const char* bytes, std::size_t n) {
        const std::size_t len = std::strlen(text_);
        std::memmove(text_ + at + n, text_ + at, len - at + 1);
        std::memmove(&data_[at + n], &data_[at], len - at + 1);
        std::memcpy(text_ + at, bytes, n);
        std::memset(&data_[at], 1, n);
    }

    void mark_missing(std::size_t at) {
        text_[at + 1] = static_cast<char>(static_cast<unsigned char>(text_[at + 1]) | kMissingMark);
    }

    // A placeholder left in the text because its argument is missing.
    bool is_marked(std::size_t at) const {
        const auto mark = static_cast<unsigned char>(text_[at + 1]);
        return is(at, '^') && data_[at + 1] == 0 && (mark & kMissingMark) &&
               is_digit(static_cast<char>(mark & 0x7F)) &&
               std::strlen(text_ + at) >= kPlaceholderLength;
    }

    // Whether a literal pair "^^", "[[" or "]]" of format syntax starts at `at`.
    bool literal_pair(std::size_t at) const {
        const char c = text_[at];
        return (c == '^' || c == '[' || c == ']') && is(at, c) && is(at + 1, c);
    }

  private:
    char* text_;
    std::vector<unsigned char> data_;
};

std::size_t fill(char* out, char ch, std::size_t count) {
    std::memset(out, ch, count);
    return count;
}

std::size_t convert_text(const Placeholder& ph, const char* arg, char* out) {
    std::size_t n = std::strlen(arg);
    if (n == 0) {
        arg = " ";
        n = 1;
    }
    if (ph.flag == '0')
        while (n > 0 && arg[n - 1] == ' ')
            --n;
    if (n > static_cast<std::size_t>(ph.width))
        return fill(out, '*', static_cast<std::size_t>(ph.width));
    std::memcpy(out, arg, n);
    return n;
}

std::size_t convert_decimal(const Placeholder& ph, long long value, char* out) {
    const int bits = ph.flag - '0';
    int n;
    if (bits & 4)
        n = std::snprintf(out, kConversionSize, (bits & 2) ? "%0*lld" : "%*lld", ph.width, value);
    else
        n = std::snprintf(out, kConversionSize, "%lld", value);
    return n < 0 ? 0 : static_cast<std::size_t>(n);
}

std::size_t convert_binary(const Placeholder& ph, std::uint16_t value, char* out) {
    for (int i = 0; i < ph.width; ++i) {
        const int bit = ph.width - 1 - i;
        out[i] = (bit < 16 && (value >> bit) & 1) ? '1' : '0';
    }
    return static_cast<std::size_t>(ph.width);
}

std::size_t convert_clock(const Placeholder& ph, char* out) {
    const std::tm tm = host::local_time(host::now());
    int n;
    if (ph.flag == '0')
        n = std::snprintf(out, kConversionSize, "%4d/%02d/%02d %02d%02d:%02d", tm.tm_year + 1900,
                          tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    else
        n = std::snprintf(out, kConversionSize, "%02d%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    if (n < 0) return 0;
    return n > ph.width ? static_cast<std::size_t>(ph.width) : static_cast<std::size_t>(n);
}

std::uint16_t read16(const void* arg) {
    std::uint16_t v;
    std::memcpy(&v, arg, sizeof v);
    return v;
}

std::uint32_t read32(const void* arg) {
    std::uint32_t v;
    std::memcpy(&v, arg, sizeof v);
    return v;
}

// The conversion of one argument into `buf`, at most `width` characters long (a longer
// one becomes asterisks).
std::size_t convert(const Placeholder& ph, const void* arg, char* buf) {
    TK_ASSERT(buf != NULL, kModule);
    const bool is_unsigned = (ph.flag - '0') & 1;
    std::size_t n = 0;
    switch (ph.type) {
        case 'A':
            n = convert_text(ph, static_cast<const char*>(arg), buf);
            break;
        case 'B':
            n = convert_binary(ph, read16(arg), buf);
            break;
        case 'D': {
            const std::uint16_t v = read16(arg);
            n = convert_decimal(
                ph, is_unsigned ? static_cast<long long>(v) : static_cast<std::int16_t>(v), buf);
            break;
        }
        case 'L': {
            const std::uint32_t v = read32(arg);
            n = convert_decimal(
                ph, is_unsigned ? static_cast<long long>(v) : static_cast<std::int32_t>(v), buf);
            break;
        }
        case 'H': {
            const int r = std::snprintf(buf, kConversionSize, ph.flag == '0' ? "%0*x" : "%*x",
                                        ph.width, static_cast<unsigned>(read16(arg)));
            n = r < 0 ? 0 : static_cast<std::size_t>(r);
            break;
        }
        case 'T':
            n = convert_clock(ph, buf);
            break;
        default:
            break;  // P and R insert nothing
    }
    if (n > static_cast<std::size_t>(ph.width))
        n = fill(buf, '*', static_cast<std::size_t>(ph.width));
    return n;
}

// After a conversion was inserted at [at, at + length): when it lies inside a "[...]"
// section, the section's brackets go (its text stays). Returns whether they did.
bool open_section(Text& text, std::size_t at, std::size_t length) {
    std::size_t i = at;
    while (i > 0) {
        --i;
        const char c = text[i];
        if ((c == ']' || c == '[') && i > 0 && text.literal_pair(i - 1)) {
            --i;
            continue;
        }
        if (text.is(i, ']')) return false;
        if (text.is(i, '[')) {
            std::size_t j = at + length;
            while (text[j] != '\0') {
                if (text.is(j, ']')) {
                    if (!text.is(j + 1, ']')) break;
                    ++j;
                }
                ++j;
            }
            if (text[j] != '\0') {
                text.erase(j, 1);
                text.erase(i, 1);
                return true;
            }
        }
    }
    return false;
}

// Replaces every placeholder whose argument is present. Returns 0 or an error status.
FormatError replace_placeholders(Text& text, MsgArgs args) {
    char* const str = text.get();
    std::size_t length = std::strlen(str);
    std::size_t pos = 0;
    char conversion[kConversionSize];
    for (;;) {
        const char* caret = std::strchr(str + pos, '^');
        if (caret == nullptr) return FormatError::none;
        const std::size_t at = static_cast<std::size_t>(caret - str);
        if (caret[1] == '/' || caret[1] == '^') {
            pos = at + 2;
            continue;
        }
        // The rest stays as it is.
        if (std::strlen(caret) < kPlaceholderLength) return FormatError::none;
        Placeholder ph;
        if (!read_placeholder(caret, ph)) return FormatError::invalid_placeholder;
        const void* arg = args.at(ph.arg);
        if (arg == nullptr) {
            text.mark_missing(at);
            pos = at + 1;
            continue;
        }
        const std::size_t n = convert(ph, arg, conversion);
        text.erase(at, kPlaceholderLength);
        length -= kPlaceholderLength;
        if (length + n > MSG_MAX_TEXT) return FormatError::too_long;
        text.insert_data(at, conversion, n);
        length += n;
        const std::size_t real = std::strlen(str);
        if (real != length)
            std::printf("oops - length is %d, calculated %d\n", static_cast<int>(real),
                        static_cast<int>(length));
        // The search goes on after the inserted argument: an argument is never read as
        // placeholders itself (a file name like "^01A065" would otherwise repeat forever).
        pos = at + n;
        if (open_section(text, at, n)) {
            --pos;
            length -= 2;
        }
    }
}

// Removes the placeholders still marked missing and the sections that hold one. Only "[["
// is stepped over as a pair here, and "]]" inside a section: a "^" followed by another "^"
// is examined on its own, so that a marked placeholder right after a caret is still found.
FormatError drop_missing(Text& text) {
    std::size_t i = 0;
    while (text[i] != '\0') {
        if (text.is_marked(i)) {
            const bool blank_around =
                i > 0 && text[i - 1] == ' ' && text[i + kPlaceholderLength] == ' ';
            text.erase(i, kPlaceholderLength + (blank_around ? 1 : 0));
        } else if (text.is(i, '[') && text.is(i + 1, '[')) {
            i += 2;
        } else if (text.is(i, '[')) {
            std::size_t j = i + 1;
            bool missing = false;
            for (;;) {
                if (text[j] == '\0') return FormatError::unbalanced;
                if (text.is(j, ']')) {
                    if (!text.is(j + 1, ']')) break;
                    j += 2;
                    continue;
                }
                if (text.is_marked(j)) missing = true;
                ++j;
            }
            if (missing) {
                const bool blank_around = i > 0 && text[i - 1] == ' ' && text[j + 1] == ' ';
                text.erase(i, j - i + 1 + (blank_around ? 1 : 0));
            } else {
                i = j + 1;
            }
        } else {
            ++i;
        }
    }
    return FormatError::none;
}

void fold_literal_pairs(Text& text) {
    for (std::size_t i = 0; text[i] != '\0'; ++i)
        if (text.literal_pair(i)) text.erase(i + 1, 1);
}

}  // namespace

FormatError msg_format(char* str, MsgArgs args) {
    TK_ASSERT(str != NULL, kModule);
    Text text(str);
    if (const FormatError error = replace_placeholders(text, args); error != FormatError::none)
        return error;
    if (const FormatError error = drop_missing(text); error != FormatError::none) return error;
    fold_literal_pairs(text);
    return FormatError::none;
}

}  // namespace tk
