// DOS packed dates and times (local time, two-second resolution) and the clock.
#pragma once
#include <cstdint>
#include <ctime>
#include <string_view>

namespace tk::host {

struct DosStamp {
    std::uint16_t date = 0;  // bits 15-9 year-1980, 8-5 month, 4-0 day
    std::uint16_t time = 0;  // bits 15-11 hour, 10-5 minute, 4-0 seconds/2
};

// Times before 1980 give 1980-01-01 00:00:00, times after 2107 the last second DOS knows.
DosStamp to_dos(std::time_t t);
std::time_t from_dos(DosStamp s);
// Modification time of a file as a DOS stamp; false when the file cannot be read.
[[nodiscard]] bool file_stamp(std::string_view dos_path, DosStamp& out);
[[nodiscard]] bool set_file_stamp(std::string_view dos_path, DosStamp s);
// The same on an open file (its access time stays too).
[[nodiscard]] bool set_open_file_stamp(int fd, DosStamp s);

// The country information: date order 0 month-day-year, 1 day-month-year, 2 year-month-day,
// and the date and time separators, from the host locale (defaults 0, '/', ':').
struct CountryInfo {
    int date_order = 0;
    char date_sep = '/';
    char time_sep = ':';
};
CountryInfo country_info();
// The country information a locale's date and time formats (strftime texts such as
// "%d.%m.%Y" and "%H:%M:%S") stand for; defaults for formats without day, month and year.
CountryInfo country_from_formats(std::string_view date_format, std::string_view time_format);

}  // namespace tk::host
