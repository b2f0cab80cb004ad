/*
 * Turns privilege names, BBS codes, level bytes and index numbers into one another, with one
 * constant table behind the lookups by name, letter and index; only the codes have their own
 * switch.
 */
#include "config/privileges.h"

#include "host/files/dos_case.h"

namespace tk {

namespace {
// Ascending order is part of the contract: level_from_index uses the position directly, so the
// rows must stay in step with LEVEL_LETTERS.
constexpr PrivilegeLevel LEVELS[12] = {
    {LEVEL_TWIT, "twit", 'T'},     {LEVEL_DISGRACE, "disg", 'D'}, {LEVEL_LIMITED, "limi", 'L'},
    {LEVEL_NORMAL, "norm", 'N'},   {LEVEL_WORTHY, "wort", 'W'},   {LEVEL_PRIVILEGED, "priv", 'P'},
    {LEVEL_FAVORED, "favo", 'F'},  {LEVEL_EXTRA, "extr", 'E'},    {LEVEL_CLERK, "cler", 'C'},
    {LEVEL_ASSISTANT, "ass", 'A'}, {LEVEL_SYSOP, "syso", 'S'},    {LEVEL_HIDDEN, "hidd", 'H'},
};
}  // namespace

const PrivilegeLevel (&privilege_levels())[12] {
    return LEVELS;
}

std::optional<std::uint8_t> level_from_name(std::string_view word) {
    for (const PrivilegeLevel& p : LEVELS) {
        if (host::starts_with_ignore_case(word, p.name)) return p.level;
    }
    return std::nullopt;
}

std::uint8_t level_from_code(int code) {
    switch (code) {
        case -2:
            return LEVEL_TWIT;
        case 0:
            return LEVEL_DISGRACE;
        case 2:
            return LEVEL_NORMAL;
        case 4:
            return LEVEL_PRIVILEGED;
        case 6:
            return LEVEL_EXTRA;
        case 8:
            return LEVEL_ASSISTANT;
        case 10:
            return LEVEL_SYSOP;
        case 11:
            return LEVEL_HIDDEN;
        // Gaps between the listed codes, such as 1 or 9, also land here.
        default:
            return LEVEL_DEFAULT;
    }
}

char level_letter(std::uint8_t level) {
    for (const PrivilegeLevel& p : LEVELS)
        if (p.level == level) return p.letter;
    return '?';
}

std::uint8_t level_from_index(int index) {
    // Index 3 is 'N' in LEVEL_LETTERS and LEVEL_NORMAL here; an index outside the table gives the
    // default.
    return index >= 0 && index < 12 ? LEVELS[index].level : LEVEL_DEFAULT;
}

}  // namespace tk
