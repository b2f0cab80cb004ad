// sysfile.dat, the area definitions of BBS versions 1.20 and 1.70: records of a 126-byte
// fixed part and a tail holding the description, a second text and the directory path.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tk {

constexpr std::size_t SYSFILE_FIXED_SIZE = 126;

struct SysfileFixed {
    std::uint16_t number = 0;             // offset 32
    std::uint16_t record_length = 0;      // offset 36, tail included
    std::uint8_t privilege = 0;           // offset 38
    std::uint32_t locks = 0;              // offset 54
    std::uint8_t description_length = 0;  // offset 82
    std::uint8_t second_length = 0;       // offset 83
    std::uint8_t directory_length = 0;    // offset 84
};

// `fixed` must hold SYSFILE_FIXED_SIZE bytes.
SysfileFixed decode_sysfile_fixed(std::string_view fixed);

// What a record cut short lacks, for a fixed part of `length` bytes (below 126) or a tail
// of `length` bytes (below the record's): "the area number", "the directory path", ...
const char* sysfile_fixed_missing(std::size_t length);
const char* sysfile_tail_missing(const SysfileFixed& f, std::size_t length);

// The path of "sysfile.dat" in the BBS root.
std::string sysfile_path();

// Opens "sysfile.dat" in the BBS root on the first call and rewinds it on later calls; the
// handle stays open for the run. None (with "unable to open" shown) when it cannot be opened.
[[nodiscard]] std::optional<int> open_sysfile();
// Closes it (the next open_sysfile opens it again).
void close_sysfile();

// Counts the records from the current position, skipping each tail. None when a seek fails
// ("unable to locate file" is shown on the error line).
[[nodiscard]] std::optional<int> count_sysfile_areas(int handle);

}  // namespace tk
