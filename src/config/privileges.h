// Privilege levels (one byte, higher is more privileged), their control-file names and
// letters, and the conversion of the 1.03 BBS codes.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace tk {

constexpr std::uint8_t LEVEL_TWIT = 0x10, LEVEL_DISGRACE = 0x30, LEVEL_LIMITED = 0x40,
                       LEVEL_NORMAL = 0x50, LEVEL_WORTHY = 0x60, LEVEL_PRIVILEGED = 0x70,
                       LEVEL_FAVORED = 0x80, LEVEL_EXTRA = 0x90, LEVEL_CLERK = 0xA0,
                       LEVEL_ASSISTANT = 0xB0, LEVEL_SYSOP = 0xD0, LEVEL_HIDDEN = 0xE0;

// The level taken when a privilege name or code is missing or unknown (AsstSysop).
constexpr std::uint8_t LEVEL_DEFAULT = LEVEL_ASSISTANT;

// "TDLNWPFECASH": the letters of the twelve levels in ascending order.
constexpr std::string_view LEVEL_LETTERS = "TDLNWPFECASH";

struct PrivilegeLevel {
    std::uint8_t level;
    std::string_view name;  // control-file name, compared over its length
    char letter;
};

// The twelve levels in ascending order.
const PrivilegeLevel (&privilege_levels())[12];

// The level of a control-file privilege name (prefix rule, any case), or none.
[[nodiscard]] std::optional<std::uint8_t> level_from_name(std::string_view word);
// The level of a 1.03 BBS privilege code; unknown codes give LEVEL_DEFAULT.
std::uint8_t level_from_code(int code);
// The letter of a level ('?' for a value not in the table).
char level_letter(std::uint8_t level);
// The level whose letter has index 0-11 in LEVEL_LETTERS.
std::uint8_t level_from_index(int index);

}  // namespace tk
