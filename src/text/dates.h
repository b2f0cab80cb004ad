// Dates and times as the operator sees them: date patterns such as "mm-dd-yy" (runs of
// "m": 2 month number, 3 month name; "d": day; "y": 2 to 4 year digits), the country's
// date order and separators, today's stamp and the date some days back.
// Results live in two buffers, one for dates and one for times, overwritten by the next call.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "host/dos_time.h"

namespace tk {

constexpr std::size_t DATE_PATTERN_MAX = 11;

struct DateSettings {
    int today_year = 1980;  // four digits
    int today_month = 1;    // 1-12
    int today_day = 1;      // 1-31
    int date_order = 0;     // 0 month-day-year, 1 day-month-year, 2 year-month-day
    char date_sep = '/';
    char time_sep = ':';
    char default_pattern[9] = "mm-dd-yy";
};

DateSettings& date_settings();

// Start-up: today from the clock, order and separators from the country information.
void init_dates();
// Takes the country's order and separators and derives the default date pattern.
void set_country(const host::CountryInfo& country);
// Sets today from a clock value (local time).
void set_today(std::time_t now);

// The date text of (month 1-12, day, year since 1900) in `pattern`; null (and a complaint
// on standard output) for a pattern longer than 11 characters.
const char* format_date(int month, int day, int year, const char* pattern);
const char* file_date_text(std::uint16_t dos_date, const char* pattern);
const char* time_date_text(std::time_t t, const char* pattern);
const char* file_time_text(std::uint16_t dos_time);
const char* time_text(std::time_t t);
// Today's stamp ("Sun 20 Dec 2026 05:50") into `buffer`.
void today_text(char* buffer, std::size_t size);
// The DOS date n days before today (February always has 28 days).
std::uint16_t days_before_today(int n);

}  // namespace tk
