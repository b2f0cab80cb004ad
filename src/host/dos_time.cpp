#include "host/dos_time.h"

namespace tk::host {

DosStamp to_dos(std::time_t t) {
    std::tm tm{};
    if (!localtime_r(&t, &tm) || tm.tm_year < 80) return DosStamp{0x21, 0};
    DosStamp s;
    s.date = static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) |
                                        tm.tm_mday);
    s.time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    return s;
}

std::time_t from_dos(DosStamp s) {
    std::tm tm{};
    tm.tm_year = ((s.date >> 9) & 0x7F) + 80;
    tm.tm_mon = ((s.date >> 5) & 0x0F) - 1;
    tm.tm_mday = s.date & 0x1F;
    tm.tm_hour = (s.time >> 11) & 0x1F;
    tm.tm_min = (s.time >> 5) & 0x3F;
    tm.tm_sec = (s.time & 0x1F) * 2;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

}  // namespace tk::host
