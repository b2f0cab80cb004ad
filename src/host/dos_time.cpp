/*
 * Converts between host seconds and packed DOS dates, reads and sets file modification times
 * through that conversion, and derives date order and separators from the host locale. The
 * path-based functions first turn the DOS path into a host path, then pass the time through to_dos
 * or from_dos, so the clamping and the two-second steps apply to what they report. country_info
 * fetches the locale's two format texts and leaves their reading to country_from_formats.
 */
#include "host/dos_time.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <string>

#include "host/clock.h"
#include "host/files/paths.h"

namespace tk::host {

namespace {
constexpr DosStamp kFirstDosStamp{(1 << 5) | 1, 0};  // 1980-01-01
// This is 2107-12-31 23:59:58: the seconds field counts in twos, so 29 stands for 58.
constexpr DosStamp kLastDosStamp{(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29};
}  // namespace

DosStamp to_dos(std::time_t t) {
    const std::tm tm = local_time(t);  // all zero, so before 1980, when it cannot be converted
    if (tm.tm_year < 80) return kFirstDosStamp;
    // tm_year counts from 1900, and the seven year bits reach 127 years past 1980; a larger year
    // would spill out of the 16-bit date.
    if (tm.tm_year > 80 + 127) return kLastDosStamp;
    DosStamp s;
    // For 2024-03-15 this is (44 << 9) | (3 << 5) | 15, or 0x586F; tm_mon counts from 0, DOS
    // months from 1.
    s.date =
        static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    // An odd second is rounded down: 31 is stored as 15 and comes back as 30.
    s.time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    return s;
}

std::time_t from_dos(DosStamp s) {
    std::tm tm{};
    tm.tm_year = ((s.date >> 9) & 0x7F) + 80;
    // An unknown date (0) has month and day 0; read it as the first day DOS knows.
    tm.tm_mon = ((s.date >> 5) & 0x0F) == 0 ? 0 : ((s.date >> 5) & 0x0F) - 1;
    tm.tm_mday = (s.date & 0x1F) == 0 ? 1 : s.date & 0x1F;
    tm.tm_hour = (s.time >> 11) & 0x1F;
    tm.tm_min = (s.time >> 5) & 0x3F;
    tm.tm_sec = (s.time & 0x1F) * 2;
    // Lets mktime work out whether daylight saving applied on that date; a fixed 0 would move
    // summer times by an hour.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

bool file_stamp(std::string_view dos_path, DosStamp& out) {
    auto path = host_path(dos_path);
    struct stat st;
    if (!path || path->empty()) {
        errno = ENOENT;
        return false;
    }
    if (::stat(path->c_str(), &st) != 0) return false;
    out = to_dos(st.st_mtime);
    return true;
}

bool set_file_stamp(std::string_view dos_path, DosStamp s) {
    auto path = host_path(dos_path);
    if (!path || path->empty()) {
        errno = ENOENT;
        return false;
    }
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;  // access time stays
    times[1].tv_sec = from_dos(s);
    times[1].tv_nsec = 0;
    // With flags 0 a link is followed, so the target's time is set, the same one file_stamp reads
    // with stat.
    return ::utimensat(AT_FDCWD, path->c_str(), times, 0) == 0;
}

bool set_open_file_stamp(int fd, DosStamp s) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = from_dos(s);
    times[1].tv_nsec = 0;
    return ::futimens(fd, times) == 0;
}

CountryInfo country_from_formats(std::string_view date_format, std::string_view time_format) {
    CountryInfo info;
    // A space passes as a separator, but '%' does not, so in "%d%m%y" the default '/' stays.
    auto usable = [](char c) {
        return std::isprint(static_cast<unsigned char>(c)) &&
               !std::isalnum(static_cast<unsigned char>(c)) && c != '%';
    };
    // Expand the shorthands into their fields first.
    std::string fmt;
    for (std::size_t i = 0; i < date_format.size(); ++i) {
        if (date_format[i] == '%' && i + 1 < date_format.size()) {
            char f = date_format[i + 1];
            if (f == 'D')
                fmt += "%m/%d/%y";
            else if (f == 'F')
                fmt += "%Y-%m-%d";
            else
                fmt.append(date_format.substr(i, 2));
            ++i;
        } else {
            fmt += date_format[i];
        }
    }
    std::string order;  // the fields "d", "m", "y" in the order they appear
    char date_sep = 0;
    for (std::size_t i = 0; i + 1 < fmt.size(); ++i) {
        if (fmt[i] != '%') continue;
        // Skips strftime modifiers, so "%-d" and "%Ey" count as day and year.
        std::size_t j = i + 1;
        while (j < fmt.size() &&
               (fmt[j] == 'E' || fmt[j] == 'O' || fmt[j] == '-' || fmt[j] == '_' || fmt[j] == '0'))
            ++j;
        if (j >= fmt.size()) break;
        char f = fmt[j];
        char field = f == 'd' || f == 'e' ? 'd' : f == 'm' ? 'm' : f == 'y' || f == 'Y' ? 'y' : 0;
        // Only the first use of a field counts, and the separator is the character after the first
        // field: "%d.%m.%Y" gives "dmy" and '.'.
        if (field && order.find(field) == std::string::npos) {
            order += field;
            if (order.size() == 1 && j + 1 < fmt.size() && usable(fmt[j + 1]))
                date_sep = fmt[j + 1];
        }
        // Continues after the conversion letter, so the second '%' of "%%" does not start a field.
        i = j;
    }
    if (order == "dmy")
        info.date_order = 1;
    else if (order == "ymd")
        info.date_order = 2;
    else if (order != "mdy")
        return CountryInfo{};
    if (date_sep) info.date_sep = date_sep;

    // "%T" and "%R" (and formats without hours) keep ':'.
    std::size_t hour = time_format.find("%H");
    if (hour == std::string_view::npos) hour = time_format.find("%I");
    if (hour != std::string_view::npos && hour + 2 < time_format.size() &&
        usable(time_format[hour + 2]))
        info.time_sep = time_format[hour + 2];
    return info;
}

CountryInfo country_info() {
    locale_t loc = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return CountryInfo{};
    // The format texts belong to loc and must be read before it is freed; the result keeps only
    // single characters from them.
    CountryInfo info =
        country_from_formats(::nl_langinfo_l(D_FMT, loc), ::nl_langinfo_l(T_FMT, loc));
    ::freelocale(loc);
    return info;
}

}  // namespace tk::host
