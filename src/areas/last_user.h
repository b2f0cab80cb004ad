// The caller's record that the BBS leaves for a door: "LASTUS%02X.DAT" (1083 bytes) or the
// -u option's name + ".BBS" (180 bytes). Gives the operator level, baud rate, last area.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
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
[[nodiscard]] std::optional<CallerRecord> decode_lastus(std::string_view bytes);
[[nodiscard]] std::optional<CallerRecord> decode_user_file(std::string_view bytes);

// "LASTUS%02X.DAT" for a task number.
std::string lastus_name(int task_number);
// Why a caller's record could not be taken.
enum class CallerRecordError { none, cannot_open, short_read };
// Reads root path + "LASTUS%02X.DAT" and applies it; on an error nothing is applied.
[[nodiscard]] CallerRecordError read_lastus(int task_number);
// The first command-line pass, before the root path is settled: reads the record from
// `root` (the BBS root as TARN tells it) when it is there, and applies it as read_lastus
// does; none when it is not there (the second pass, in the settled root, then decides).
[[nodiscard]] CallerRecordError read_lastus_before_configuration(const std::string& root,
                                                                 int task_number);

// A remote run for which no caller's record was read (neither -t nor -u) counts as a
// caller of normal level: the operator level becomes LEVEL_NORMAL and the rights follow
// from it. True when that was done; a local run and a run with a record are left alone.
[[nodiscard]] bool settle_remote_caller_level();
// Reads name + ".BBS" and makes the run remote; on an error nothing is applied.
[[nodiscard]] CallerRecordError read_user_file(std::string_view name);

}  // namespace tk
