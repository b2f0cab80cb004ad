/*
 * Converts a file entry's privilege level, lock bits and packed DOS date and time into form text
 * and back. Typed dates and times go through digits_of and two_digits, so separators are ignored
 * and only digit positions count; in_date_order then assigns a date's three numbers by the country
 * setting. The check functions tidy what was typed, the valid functions judge it, and the read
 * functions pack it without judging, masking each number to its bit field.
 */
#include "editor/commands/file_params_texts.h"

#include <cstdio>

#include "host/files/dos_case.h"
#include "text/dates.h"

namespace tk {

namespace {

// Entry i is the level of privilege_names()[i], so both tables must keep the same length and
// order: index 3 pairs 80 with Normal. The steps are uneven, so a level can't be computed from its
// index.
constexpr std::uint8_t LEVELS[] = {16, 48, 64, 80, 96, 112, 128, 144, 160, 176, 208, 224};
constexpr std::uint8_t ASSISTANT_LEVEL = 176;

// The digits among the first 8 characters (trailing control characters dropped first).
std::string digits_of(const std::string& text) {
    std::string head = text.substr(0, 8);
    while (!head.empty() && static_cast<unsigned char>(head.back()) < 0x20)
        head.pop_back();
    std::string digits;
    for (char c : head)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

// A lone last digit counts as its own value and a position past the end as 0: "123" gives 12 at
// position 0, 3 at 2 and 0 at 4.
unsigned two_digits(const std::string& digits, std::size_t at) {
    unsigned value = 0;
    for (std::size_t i = at; i < at + 2 && i < digits.size(); ++i)
        value = value * 10 + static_cast<unsigned>(digits[i] - '0');
    return at < digits.size() ? value : 0;
}

struct Ymd {
    unsigned year = 0, month = 0, day = 0;
};

// Order 1 is day-month-year, 2 is year-month-day, any other value month-day-year: "030495" is 3
// April under 1 but March 4 by default. check_date_text writes with the same mapping, so the two
// switches must agree.
Ymd in_date_order(const std::string& digits) {
    const unsigned a = two_digits(digits, 0), b = two_digits(digits, 2), c = two_digits(digits, 4);
    switch (date_settings().date_order) {
        case 1:
            return {c, b, a};
        case 2:
            return {a, b, c};
        default:
            return {c, a, b};
    }
}

std::string three_numbers(unsigned a, unsigned b, unsigned c, char sep) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02u%c%02u%c%02u", a, sep, b, sep, c);
    return buffer;
}

}  // namespace

const std::vector<std::string>& privilege_names() {
    static const std::vector<std::string> names{"Twit",   "Disgr",  "Limit",   "Normal",
                                                "Worthy", "Privil", "Favored", "Extra",
                                                "Clerk",  "Asst",   "Sysop",   "Hidden"};
    return names;
}

std::string privilege_name(std::uint8_t level) {
    for (std::size_t i = 0; i < std::size(LEVELS); ++i)
        if (LEVELS[i] == level) return privilege_names()[i];
    return "Asst";
}

// The text must begin with a whole table name: "Sysop" followed by blanks gives 208, while "Sys"
// matches nothing and falls to 176.
std::uint8_t privilege_level(const std::string& name) {
    const auto& names = privilege_names();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (host::starts_with_ignore_case(name, names[i])) return LEVELS[i];
    return ASSISTANT_LEVEL;
}

std::string lock_text(std::uint32_t locks) {
    std::string text(32, '.');
    for (int i = 0; i < 32; ++i)
        if (locks & (1u << i))
            text[static_cast<std::size_t>(i)] =
                static_cast<char>(i < 26 ? 'A' + i : '0' + (i - 26));
    return text;
}

bool toggle_lock(std::uint32_t& locks, int key) {
    int bit = -1;
    if (key >= 'A' && key <= 'Z') bit = key - 'A';
    if (key >= 'a' && key <= 'z') bit = key - 'a';
    if (key >= '0' && key <= '5') bit = 26 + key - '0';
    if (bit < 0) return false;
    locks ^= 1u << bit;
    return true;
}

std::string upload_date_text(std::uint16_t dos_date) {
    const char* text = file_date_text(dos_date, date_settings().default_pattern);
    // A null result becomes empty text, because a std::string can't be built from a null pointer.
    return text ? text : "";
}

std::string upload_time_text(std::uint16_t dos_time) {
    return three_numbers(dos_time >> 11, (dos_time >> 5) & 0x3F, (dos_time & 0x1F) * 2,
                         date_settings().time_sep);
}

std::uint16_t read_date_text(const std::string& text) {
    const Ymd d = in_date_order(digits_of(text));
    // The DOS year field counts from 1980: 95 gives 15 and 04 gives 24. December 31 of year 95
    // packs to 0x1F9F.
    const unsigned year_field = d.year >= 80 ? d.year - 80 : d.year + 20;
    return static_cast<std::uint16_t>(((year_field & 0x7F) << 9) | ((d.month & 0x0F) << 5) |
                                      (d.day & 0x1F));
}

std::uint16_t read_time_text(const std::string& text) {
    const std::string digits = digits_of(text);
    const unsigned h = two_digits(digits, 0), m = two_digits(digits, 2), s = two_digits(digits, 4);
    // Seconds are stored halved, so an odd one is lost: 13:45:31 keeps 15 and shows as 13:45:30.
    return static_cast<std::uint16_t>(((h & 0x1F) << 11) | ((m & 0x3F) << 5) | ((s / 2) & 0x1F));
}

bool valid_date_text(const std::string& text) {
    const std::string digits = digits_of(text);
    if (digits.empty()) return true;
    const Ymd d = in_date_order(digits);
    static constexpr unsigned DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before DAYS is indexed, since month 0 would index outside the table.
    if (d.month < 1 || d.month > 12 || d.year > 99) return false;
    const unsigned days = d.month == 2 && d.year % 4 == 0 ? 29 : DAYS[d.month - 1];
    return d.day >= 1 && d.day <= days;
}

bool valid_time_text(const std::string& text) {
    const std::string digits = digits_of(text);
    const unsigned h = two_digits(digits, 0), m = two_digits(digits, 2), s = two_digits(digits, 4);
    return h <= 23 && m <= 59 && s <= 59;
}

void check_date_text(std::string& text) {
    std::string digits = digits_of(text);
    // 1595 becomes 010595, which the default order reads as January 5 of year 95.
    if (digits.size() == 4)
        digits = std::string("0") + digits[0] + "0" + digits.substr(1);
    else if (digits.size() == 5)
        digits = "0" + digits;
    if (digits.size() != 6) return;
    const Ymd d = in_date_order(digits);
    static constexpr unsigned DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.month < 1 || d.month > 12 || d.year > 99) return;
    // Two-digit years are 1980-2079: every multiple of 4, 00 (2000) too, is a leap year.
    const unsigned days = d.month == 2 && d.year % 4 == 0 ? 29 : DAYS[d.month - 1];
    if (d.day > days) return;
    const char sep = date_settings().date_sep;
    switch (date_settings().date_order) {
        case 1:
            text = three_numbers(d.day, d.month, d.year, sep);
            break;
        case 2:
            text = three_numbers(d.year, d.month, d.day, sep);
            break;
        default:
            text = three_numbers(d.month, d.day, d.year, sep);
            break;
    }
}

void check_time_text(std::string& text) {
    std::string digits = digits_of(text);
    if (digits.size() == 3 || digits.size() == 5) digits = "0" + digits;
    // Four digits carry no seconds, and two_digits then yields 0: 930 becomes 0930 and, with a
    // colon as separator, 09:30:00.
    if (digits.size() != 4 && digits.size() != 6) return;
    const unsigned h = two_digits(digits, 0), m = two_digits(digits, 2), s = two_digits(digits, 4);
    if (h > 23 || m > 59 || s > 59) return;
    text = three_numbers(h, m, s, date_settings().time_sep);
}

}  // namespace tk
