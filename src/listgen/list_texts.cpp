#include "listgen/list_texts.h"

#include <cstdio>
#include <ctime>

namespace tk::listgen {
namespace {

// A text argument of a catalogue placeholder: at most `width` characters, asterisks when
// longer.
std::string text_field(std::string_view text, std::size_t width) {
    return text.size() > width ? std::string(width, '*') : std::string(text);
}

std::string right_number(unsigned value, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%*u", width, value);
    return buf;
}

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Writes `digits` over the run of `letter` in `text`, as many characters as the run has.
void fill_run(std::string& text, char letter, const std::string& digits) {
    std::size_t at = text.find(letter);
    if (at == std::string::npos) return;
    std::size_t run = 0;
    while (at + run < text.size() && text[at + run] == letter)
        ++run;
    for (std::size_t i = 0; i < run && i < digits.size(); ++i)
        text[at + i] = digits[i];
}

std::string two_digits(int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", value);
    return buf;
}

}  // namespace

std::string uploaded_by_text() {
    return "Uploaded by:";
}
std::string updated_text() {
    return "Updated:";
}
std::string processing_prm_text() {
    return "processing .PRM file";
}
std::string no_files_text() {
    return "No files";
}

std::string all_files_total_text(std::string_view grouped) {
    return "***** " + text_field(grouped, 16) + " total files in all areas";
}
std::string all_bytes_total_text(std::string_view grouped) {
    return "***** " + text_field(grouped, 16) + " total bytes in all areas";
}
std::string area_files_total_text(std::string_view grouped, std::uint16_t area) {
    return "***** " + text_field(grouped, 16) + " total files in area " + right_number(area, 5);
}
std::string area_bytes_total_text(std::string_view grouped, std::uint16_t area) {
    return "***** " + text_field(grouped, 16) + " total bytes in area " + right_number(area, 5);
}
std::string area_header_text(std::uint16_t area, std::string_view description) {
    return "Download Area # " + std::to_string(area) + " - " + text_field(description, 65);
}
std::string processing_area_text(std::uint16_t area, std::string_view directory) {
    return "processing area " + right_number(area, 5) + " " + text_field(directory, 65);
}
std::string area_not_found_text(std::uint16_t area) {
    return "area " + std::to_string(area) + " not found";
}

std::string list_date_text(std::uint16_t dos_date, const std::string& pattern) {
    const int day = dos_date & 0x1F;
    const int month = (dos_date >> 5) & 0x0F;
    const int year = ((dos_date >> 9) & 0x7F) + 80;
    if (day + month + year == 80) return std::string(pattern.size(), ' ');
    std::string text = pattern;
    fill_run(text, 'd', two_digits(day));
    std::size_t m = text.find("mmm");
    if (m != std::string::npos) {
        text.replace(m, 3, month >= 1 && month <= 12 ? kMonths[month - 1] : "Dec");
    } else {
        fill_run(text, 'm', two_digits(month));
    }
    std::size_t y = text.find("yyyy");
    fill_run(text, 'y', y != std::string::npos ? std::to_string(year + 1900) : two_digits(year));
    return text;
}

std::uint16_t list_days_before_today(int days) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    int d = tm.tm_mday, m = tm.tm_mon + 1, y = tm.tm_year + 1900;
    int remaining = days;
    while (remaining > 0) {
        if (remaining < d) {
            d -= remaining;
            break;
        }
        const int before = m == 1                                     ? 31
                           : m == 3                                   ? 28
                           : (m == 5 || m == 7 || m == 10 || m == 12) ? 30
                                                                      : 31;
        if (--m == 0) {
            m = 12;
            --y;
        }
        if (remaining >= before) {
            remaining -= before;
        } else {
            d = d - remaining + before;
            break;
        }
    }
    return static_cast<std::uint16_t>(((y - 1980) << 9) | (m << 5) | d);
}

std::string date_line() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%3.3s %2d %3.3s %02d %02d:%02d", kDays[tm.tm_wday],
                  tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min);
    return updated_text().substr(0, 12) + " " + stamp;
}

}  // namespace tk::listgen
