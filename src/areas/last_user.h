// The caller's record that the BBS leaves for a door: "LASTUS%02X.DAT" (1083 bytes) or the
// -u option's name + ".BBS" (180 bytes). Gives the operator level, baud rate, last area.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace tk {

constexpr std::size_t LASTUS_RECORD_SIZE = 1083;
constexpr std::size_t USER_FILE_RECORD_SIZE = 180;

struct CallerRecord {
    std::uint8_t level = 0;       // operator privilege level
    std::uint16_t baud = 0;       // 0: local caller
    std::uint16_t last_area = 0;  // the caller's last area number
};

// Decoders of the two layouts; none when the bytes are too short.
std::optional<CallerRecord> decode_lastus(std::string_view bytes);
std::optional<CallerRecord> decode_user_file(std::string_view bytes);

// Reads root path + "LASTUS%02X.DAT"; exit code 13 or 14 on failure.
void read_lastus(int task_number);
// Reads name + ".BBS" and makes the run remote; exit code 13 or 14 on failure.
void read_user_file(std::string_view name);

}  // namespace tk
