/*
 * Helpers the archive walkers share for turning raw header fields into member values.
 */
#include "editor/archive_walkers.h"
#include "host/dos_time.h"

namespace tk::archive_detail {

std::string field_name(std::string_view field) {
    // Without a zero byte, find gives npos and the whole field goes on.
    field = field.substr(0, field.find('\0'));
    return std::string(field.substr(0, ARCHIVE_NAME_MAX));
}

void unix_to_dos(std::uint32_t unix_time, std::uint16_t& date, std::uint16_t& time) {
    const host::DosStamp s = host::to_dos(static_cast<std::time_t>(unix_time));
    date = s.date;
    time = s.time;
}

}  // namespace tk::archive_detail
