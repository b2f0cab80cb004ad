/*
 * Helpers for the format walkers and decoders: name fields cut at their NUL, Unix times turned
 * into DOS stamps, and the two bitwise checksums that decoded members are compared with.
 */
#include "archive/walkers.h"
#include "host/dos_time.h"

namespace tk::archive_detail {

std::string field_name(std::string_view field) {
    field = field.substr(0, field.find('\0'));
    return std::string(field.substr(0, ARCHIVE_NAME_MAX));
}

void unix_to_dos(std::uint32_t unix_time, std::uint16_t& date, std::uint16_t& time) {
    const host::DosStamp s = host::to_dos(static_cast<std::time_t>(unix_time));
    date = s.date;
    time = s.time;
}

std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (unsigned char c : bytes) {
        crc ^= c;
        // 0u - (crc & 1) is all ones for a set low bit and zero for a clear one, so the polynomial
        // goes in without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

std::uint16_t crc16(std::string_view bytes) {
    std::uint16_t crc = 0;
    for (unsigned char c : bytes) {
        crc = static_cast<std::uint16_t>(crc ^ c);
        for (int k = 0; k < 8; ++k)
            crc = static_cast<std::uint16_t>((crc >> 1) ^ (0xA001u & (0u - (crc & 1u))));
    }
    return crc;
}

void unix_to_member(std::int64_t unix_time, ArchiveMember& m) {
    const host::DosStamp s = host::to_dos(static_cast<std::time_t>(unix_time));
    m.date = s.date;
    m.time = s.time;
    // Zones differ from UTC by whole minutes: the second is the same in local time.
    m.second = static_cast<int>(((unix_time % 60) + 60) % 60);
    // For second 37, a low field of 18 gives 36 on both sides and the 37 is kept.
    if ((s.time & 0x1F) * 2 != (m.second & ~1)) m.second = -1;  // a stamp held at DOS's bounds
}

}  // namespace tk::archive_detail
