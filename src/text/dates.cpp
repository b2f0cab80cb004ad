/*
 * Builds date texts by copying a pattern and overwriting its letter runs, and time texts by
 * printing fields around the country's separator. DOS dates and clock values are first broken into
 * month, day and year, then go through the same date formatter. Month and weekday names come from
 * the message catalogue, so fetching one replaces the catalogue's working entry. The shared
 * settings hold today's date and the country's conventions, and keep their built-in defaults until
 * set_today and set_country have run.
 */
#include "text/dates.h"

#include <cstdio>
#include <cstring>

#include "host/clock.h"
#include "text/catalogue.h"
#include "text/message_numbers.h"

namespace tk {
namespace {

char date_buffer[DATE_PATTERN_MAX + 1];
char time_buffer[16];

// The run of one field's letters in a date pattern.
struct Field {
    // Null when the pattern lacks the letter; the count is then 0 and put_field writes nothing.
    char* at = nullptr;
    std::size_t count = 0;
};

// Covers the first run of the letter; a later, separate run stays in the text as it is. In
// "mm-dd-yy" the letter 'd' gives offset 3 and count 2.
Field find_field(char* text, char letter) {
    Field f;
    f.at = std::strchr(text, letter);
    if (f.at != nullptr)
        while (f.at[f.count] == letter)
            ++f.count;
    return f;
}

// Writes the field's characters of `value` as strncpy does: a value shorter than the run
// ends the text right after it.
void put_field(const Field& f, const char* value) {
    // A value at least as long as the run is copied without a terminator, which is what keeps the
    // rest of the pattern behind it.
    if (f.at != nullptr) std::strncpy(f.at, value, f.count);
}

// The length of the month before `month`, not of `month` itself: 3 gives February's 28 and 5 gives
// April's 30. The default also covers January, whose predecessor is December.
int month_length_before(int month) {
    switch (month) {
        case 3:
            return 28;
        case 5:
        case 7:
        case 10:
        case 12:
            return 30;
        default:
            return 31;
    }
}

}  // namespace

DateSettings& date_settings() {
    static DateSettings settings;
    return settings;
}

// Stores the date until the next call; days_before_today counts back from this stored day and
// doesn't read the clock. std::tm counts years from 1900 and months from 0, hence the two offsets.
void set_today(std::time_t now) {
    const std::tm tm = host::local_time(now);
    DateSettings& s = date_settings();
    s.today_year = tm.tm_year + 1900;
    s.today_month = tm.tm_mon + 1;
    s.today_day = tm.tm_mday;
}

void set_country(const host::CountryInfo& country) {
    DateSettings& s = date_settings();
    s.date_order = country.date_order;
    s.date_sep = country.date_sep;
    s.time_sep = country.time_sep;
    // Orders other than 1 and 2 fall to month first. Order 1 with '.' gives "dd.mm.yy", whose
    // eight characters and terminator fill default_pattern exactly.
    const char* layout = country.date_order == 1   ? "dd%cmm%cyy"
                         : country.date_order == 2 ? "yy%cmm%cdd"
                                                   : "mm%cdd%cyy";
    std::snprintf(s.default_pattern, sizeof s.default_pattern, layout, country.date_sep,
                  country.date_sep);
}

// Month 5, day 7, year 124 in "dd-mmm-yyyy" gives "07-May-2024". That pattern has 11 characters,
// the longest that fits date_buffer with its terminator, so the length is checked before anything
// is copied.
const char* format_date(int month, int day, int year, const char* pattern) {
    const std::size_t length = std::strlen(pattern);
    if (length > DATE_PATTERN_MAX) {
        std::printf("ERROR - invalid date format\n");
        return nullptr;
    }
    if (month + day + year == 80) {  // the zero DOS date
        // A DOS date of 0 arrives here as month 0, day 0, year 80. Blanks of the pattern's length
        // keep columns aligned.
        std::memset(date_buffer, ' ', length);
        date_buffer[length] = '\0';
        return date_buffer;
    }
    std::memcpy(date_buffer, pattern, length + 1);
    // All three runs are found in the pattern before any is written: a month name such as
    // "May" must not be taken for a year field.
    const Field d = find_field(date_buffer, 'd');
    const Field m = find_field(date_buffer, 'm');
    const Field y = find_field(date_buffer, 'y');
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", day);
    put_field(d, digits);
    // Three letters select the name, and msg_item counts from 0, so May is item 4. Other run
    // lengths take the two-digit number.
    if (m.count == 3) {
        const char* name = msg_item(MSG_SHORT_MONTH_NAMES, month - 1);
        put_field(m, name ? name : "");
    } else {
        std::snprintf(digits, sizeof digits, "%02d", month);
        put_field(m, digits);
    }
    // For year 124, four letters give 1900 + 124 = "2024"; otherwise the remainder gives "24".
    if (y.count == 4)
        std::snprintf(digits, sizeof digits, "%04d", year + 1900);
    else
        std::snprintf(digits, sizeof digits, "%02d", year % 100);
    put_field(y, digits);
    return date_buffer;
}

// Bits 0-4 are the day, 5-8 the month and 9-15 the years since 1980; adding 80 turns these into
// the years since 1900 that format_date takes. 0x5AA7 is day 7, month 5, year 45 + 80 = 125, so 7
// May 2025.
const char* file_date_text(std::uint16_t dos_date, const char* pattern) {
    return format_date((dos_date >> 5) & 0x0F, dos_date & 0x1F, ((dos_date >> 9) & 0x7F) + 80,
                       pattern);
}

const char* time_date_text(std::time_t t, const char* pattern) {
    const std::tm tm = host::local_time(t);
    return format_date(tm.tm_mon + 1, tm.tm_mday, tm.tm_year, pattern);
}

// DOS keeps seconds in units of two, hence the doubling: 0x6DAF holds 13, 45 and 15, shown as
// "13:45:30" with ':' as separator. The result shares its buffer with time_text.
const char* file_time_text(std::uint16_t dos_time) {
    const char sep = date_settings().time_sep;
    std::snprintf(time_buffer, sizeof time_buffer, "%02d%c%02d%c%02d", (dos_time >> 11) & 0x1F, sep,
                  (dos_time >> 5) & 0x3F, sep, 2 * (dos_time & 0x1F));
    return time_buffer;
}

const char* time_text(std::time_t t) {
    const std::tm tm = host::local_time(t);
    const char sep = date_settings().time_sep;
    std::snprintf(time_buffer, sizeof time_buffer, "%02d%c%02d%c%02d", tm.tm_hour, sep, tm.tm_min,
                  sep, tm.tm_sec);
    return time_buffer;
}

void today_text(char* buffer, std::size_t size) {
    const std::tm now = host::local_time(host::now());
    const DateSettings& s = date_settings();
    const char* weekday = msg_item(MSG_SHORT_DAY_NAMES, now.tm_wday);
    const int used = std::snprintf(buffer, size, "%3.3s %2d ", weekday, s.today_day);
    // The prefix alone has filled the buffer. Going on would make the remaining size wrap around
    // or drop to zero.
    if (used < 0 || static_cast<std::size_t>(used) >= size) return;
    // Fetched only after the weekday has been printed: both names live in the catalogue's one
    // working entry, so fetching them together would lose the weekday.
    const char* month = msg_item(MSG_SHORT_MONTH_NAMES, s.today_month - 1);
    std::snprintf(buffer + used, size - static_cast<std::size_t>(used), "%3.3s %02d %02d%c%02d",
                  month, s.today_year, now.tm_hour, s.time_sep, now.tm_min);
}

// Steps back month by month until the rest fits. From 5 March, 40 days first take off February's
// 28 and leave 12 with the day still 5; those 12 reach past 5 February, so the day becomes 5 - 12
// + 31 = 24 in January. An n of 0 or less gives today.
std::uint16_t days_before_today(int n) {
    const DateSettings& s = date_settings();
    int day = s.today_day, month = s.today_month, year = s.today_year;
    int remaining = n;
    while (remaining > 0) {
        if (remaining < day) {
            day -= remaining;
            break;
        }
        // Must be read before `month` is decremented, since the helper expects the month being
        // left.
        const int length = month_length_before(month);
        if (remaining < length) day = day - remaining + length;
        remaining = remaining < length ? 0 : remaining - length;
        if (--month == 0) {
            month = 12;
            --year;
        }
    }
    if (year < 1980) return 0x0021;  // DOS dates start on 1 January 1980
    // Packs the fields in the layout file_date_text unpacks: 23 February 2024 is 44, 2 and 23,
    // giving 0x5857.
    return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

}  // namespace tk
