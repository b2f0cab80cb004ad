// Archives of the six layouts built byte by byte from member descriptions, for tests and
// benchmarks: the headers as each format lays them out, with filler bytes for the data.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tk::test {

struct LayoutMember {
    std::string name;
    std::uint32_t length = 0;  // uncompressed
    std::uint32_t size = 0;    // compressed: that many data bytes follow the header
    std::uint16_t date = 0;    // DOS date and time (local)
    std::uint16_t time = 0;
    std::uint32_t crc = 0;
    int method = 0;  // the format's method number (LHARC: the digit of "-lh?-")
};

// DOS date and time.
constexpr std::uint16_t dos_date(int year, int month, int day) {
    return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
constexpr std::uint16_t dos_time(int hour, int minute, int second = 0) {
    return static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

// Each builder also records where every member's header begins (the offsets of the
// members, in order) when `header_starts` is given.
using Starts = std::vector<std::size_t>;

std::string arc_layout(const std::vector<LayoutMember>& members, Starts* header_starts = nullptr);
// `descriptors`: every member written with flag bit 3, its CRC and compressed size 0 in the
// local header and a data descriptor after the data.
std::string zip_layout(const std::vector<LayoutMember>& members, bool descriptors = false,
                       Starts* header_starts = nullptr);
// Levels 0 to 3; at level 3 a name's folder (up to its last "\\") goes into an extended
// header of type 2.
std::string lharc_layout(const std::vector<LayoutMember>& members, int level,
                         Starts* header_starts = nullptr);
// The main header first, dated `main_date`/`main_time`; `unix_host`: made on Unix, every
// time stamp a Unix time.
std::string arj_layout(const std::vector<LayoutMember>& members, bool unix_host,
                       std::uint16_t main_date = 0, std::uint16_t main_time = 0,
                       Starts* header_starts = nullptr);
// The CRC column (offset 54 of an entry) is given `crc` ^ 0xFFFF, the file's CRC (18) `crc`.
std::string zoo_layout(const std::vector<LayoutMember>& members, Starts* header_starts = nullptr);
// `first_byte`: the first data byte of the archive (the data of the first member).
std::string dwc_layout(const std::vector<LayoutMember>& members, char first_byte = 'x');

}  // namespace tk::test
