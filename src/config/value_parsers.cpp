/*
 * Turns the argument text of control-file lines into settings values. The word helpers cut views
 * out of the caller's text without copying, and the parsers build on them. A bad value is passed
 * to the complain callback and parsing goes on with a fallback, or with the target left as it was,
 * so one faulty line does not stop the reading.
 */
#include "config/value_parsers.h"

#include <climits>

#include "config/privileges.h"
#include "host/files/dos_case.h"

namespace tk {

namespace {
bool blank(char c) {
    return c == ' ' || c == '\t';
}

// The position of a name is its colour number in the screen attribute, so the order must not
// change.
constexpr std::string_view COLOUR_NAMES[16] = {
    "black",    "blue",         "green",    "cyan",      "red",        "magenta",
    "brown",    "gray",         "darkgray", "lightblue", "lightgreen", "lightcyan",
    "lightred", "lightmagenta", "yellow",   "white"};

// Compares only over the length of each name, so the text may run on: "red on blue" gives 4.
int colour_index(std::string_view word) {
    for (int i = 0; i < 16; ++i)
        if (host::starts_with_ignore_case(word, COLOUR_NAMES[i])) return i;
    return -1;
}

// Also drops a carriage return, which would otherwise stick to the last word of a CR LF line.
std::string_view trim_right(std::string_view text) {
    while (!text.empty() && (blank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}
}  // namespace

std::string_view skip_blanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && blank(text[i]))
        ++i;
    return text.substr(i);
}

// Empty when the text starts with a blank, so leading blanks must be skipped first.
std::string_view first_word(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && !blank(text[i]))
        ++i;
    return text.substr(0, i);
}

std::string_view after_first_word(std::string_view text) {
    return skip_blanks(text.substr(first_word(text).size()));
}

int decimal(std::string_view text) {
    text = skip_blanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // Clamping at each digit keeps the next multiplication within long long, however many
        // digits follow; a huge negative number ends at -INT_MAX.
        if (value > INT_MAX) value = INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

bool parse_yes_no(std::string_view arg, const Complain& complain) {
    // A keyword without an argument counts as yes, and so does an unknown word after its
    // complaint.
    if (arg.empty()) return true;
    switch (host::to_upper(arg[0])) {
        case 'Y':
        case 'T':
            return true;
        case 'N':
        case 'F':
            return false;
        default:
            complain("Unknown qualifier (expecting yes/no)");
            return true;
    }
}

std::uint8_t parse_privilege(std::string_view arg, const Complain& complain) {
    if (arg.empty()) {
        complain("missing privilege level - using AsstSysop");
        return LEVEL_DEFAULT;
    }
    if (auto level = level_from_name(arg)) return *level;
    complain("Unknown Privilege Level - using AsstSysop");
    return LEVEL_DEFAULT;
}

std::uint8_t parse_colour(std::string_view arg, std::uint8_t default_attr,
                          const Complain& complain) {
    if (arg.empty()) return default_attr;
    int fore = colour_index(arg);
    if (fore < 0) {
        complain("Unknown or unsupported color");
        return default_attr;
    }
    std::string_view rest = after_first_word(arg);
    // A lone foreground gets a black background; the default's background is not kept.
    if (rest.empty()) return static_cast<std::uint8_t>(fore);
    std::string_view word = first_word(rest);
    // The word "on" is optional: "yellow on blue" and "yellow blue" mean the same.
    if (host::equal_ignore_case(word, "on")) rest = after_first_word(rest);
    int back = colour_index(rest);
    if (back < 0) {
        complain("Unknown or unsupported color");
        return default_attr;
    }
    // The background has only three bits below bit 7, so just the first eight colours fit.
    if (back >= 8) {
        complain("Unknown background color");
        return default_attr;
    }
    // "yellow on blue" gives 14 + 16 * 1 = 30, which is 0x1E.
    return static_cast<std::uint8_t>(fore + 16 * back);
}

void parse_date_format(std::string_view arg, std::string& dest, const Complain& complain) {
    // Set first, so each complaint below leaves this valid format in place.
    dest = "mm-dd-yy";
    arg = trim_right(arg);
    if (arg.empty()) return;
    switch (host::to_upper(arg[0])) {
        case 'Y':
        case 'T':
            return;
        case 'N':
        case 'F':
            dest.clear();
            return;
        default:
            break;
    }
    // Formats are stored in 12 bytes in the cache, which leaves room for 11 characters.
    if (arg.size() >= 12) {
        complain("date string too long");
        return;
    }
    std::string format;
    int m = 0, d = 0, y = 0;
    // Only the number of each letter is checked, not its place; separators pass through.
    // "DD.MMM.YY" counts d 2, m 3, y 2 and is stored as "dd.mmm.yy".
    for (char c : host::lower_ascii(arg)) {
        m += c == 'm';
        d += c == 'd';
        y += c == 'y';
        format += c;
    }
    if (m < 2 || m > 3) {
        complain("month must be specified as `mm' or `mmm'");
    } else if (d != 2) {
        complain("day must be specified as `dd'");
    } else if (y < 2 || y > 4) {
        complain("year must be specified as `yy' or `yyyy'");
    } else {
        dest = format;
    }
}

std::string parse_file_name(std::string_view arg, const Complain& complain) {
    std::string_view name = first_word(trim_right(arg));
    if (name.empty())
        complain("file name missing");
    else if (name.size() > 258)
        complain("file name too long");
    // The name is returned even after a complaint, so the caller may receive an empty or overlong
    // one.
    return std::string(name);
}

void parse_area_list(std::string_view arg, std::vector<std::uint16_t>& areas) {
    std::string_view rest = skip_blanks(arg);
    while (!rest.empty()) {
        std::size_t n = 0;
        // A run longer than three characters is split: "12 1005" yields 12, 100 and 5. At least
        // one character is taken each time, as rest starts with a non-blank, so the loop ends.
        while (n < 3 && n < rest.size() && !blank(rest[n]))
            ++n;
        areas.push_back(static_cast<std::uint16_t>(decimal(rest.substr(0, n))));
        rest = skip_blanks(rest.substr(n));
    }
}

void parse_drive_assignment(std::string_view arg, std::array<char, 24>& drive_map,
                            const Complain& complain) {
    if (arg.empty()) {
        complain("missing drive designators");
        return;
    }
    auto in_range = [](char c) { return c >= 'C' && c <= 'Z'; };
    char from = host::to_upper(arg[0]);
    if (!in_range(from)) {
        complain("drive designator out of range (C-Z)");
        return;
    }
    // Starts right after the letter, so "D=E", "D = E" and "de" are all accepted.
    std::string_view rest = skip_blanks(arg.substr(1));
    if (!rest.empty() && rest[0] == '=') rest = skip_blanks(rest.substr(1));
    if (rest.empty()) {
        complain("drive designation missing");
        return;
    }
    char to = host::to_upper(rest[0]);
    if (!in_range(to)) {
        complain("drive designator out of range (C-Z)");
        return;
    }
    // Written only once both letters have passed, so a failed line leaves the map unchanged. "D =
    // E" puts 'E' at index 1.
    drive_map[from - 'C'] = to;
}

}  // namespace tk
