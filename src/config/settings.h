// Every value of the control file, and the run's rights and display words. The fixed part
// (120 bytes) is a file format: it is the head of the compiled cache, encoded field by field
// in param_cache.cpp at the offsets noted here.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config/list_section.h"
#include "runtime/version.h"

namespace tk {

// option_flags bits.
constexpr std::uint16_t OPT_BACKUP = 0x0002;     // back up FILES.BBS before writing it
constexpr std::uint16_t RIGHT_KILL = 0x0008;     // may kill (delete) files
constexpr std::uint16_t RIGHT_ABANDON = 0x0010;  // may abandon files
constexpr std::uint16_t RIGHT_ADOPT = 0x0020;    // may adopt orphans
constexpr std::uint16_t RIGHT_RAWDIR = 0x0040;   // may list raw directories
constexpr std::uint16_t RIGHT_AREA = 0x0080;     // may change areas
// 0x0100 was listing_changed; the editor keeps that flag with its listing now, and the bit
// is carried in the cache's option word as it was read.
constexpr std::uint16_t OPT_LISTING_CHANGED = 0x0100;
constexpr std::uint16_t OPT_CALLER = 0x0200;      // a last-user record has been read
constexpr std::uint16_t OPT_AREA_GIVEN = 0x0400;  // an area was fixed on the command line
constexpr std::uint16_t OPT_TRIM = 0x0800;        // trim comment lines
constexpr std::uint16_t RIGHTS_ALL =
    RIGHT_KILL | RIGHT_ABANDON | RIGHT_ADOPT | RIGHT_RAWDIR | RIGHT_AREA;

// BBS version kinds ("tarn" keyword).
constexpr std::uint16_t BBS_KIND_103 = 0;  // "1.03": SYSTEM*.BBS with DIR.BBS
constexpr std::uint16_t BBS_KIND_110 = 1;  // "1.10": SYSTEM%02X.DAT
constexpr std::uint16_t BBS_KIND_170 = 2;  // "1.20" and "1.70": sysfile.dat, files database

constexpr std::size_t SETTINGS_IMAGE_SIZE = 120;
// The cache's format number is the program's version.
constexpr std::uint16_t CACHE_FORMAT_NUMBER = PROGRAM_VERSION;
constexpr std::size_t DATE_FORMAT_MAX = 11;  // date formats are stored in 12 bytes

// A screen colour code as the printer takes it: 0x16, 0x01, attribute, 0.
struct ColourCode {
    std::array<char, 4> bytes{0x16, 0x01, 0x07, 0};
    constexpr explicit ColourCode(std::uint8_t attribute)
        : bytes{0x16, 0x01, static_cast<char>(attribute), 0} {}
    std::uint8_t attr() const { return static_cast<std::uint8_t>(bytes[2]); }
    void set_attr(std::uint8_t a) { bytes[2] = static_cast<char>(a); }
    const char* text() const { return bytes.data(); }
    bool operator==(const ColourCode&) const = default;
};

struct Settings {
    std::uint16_t format_number = CACHE_FORMAT_NUMBER;  // offset 2
    std::uint16_t bbs_kind = BBS_KIND_110;              // offset 4
    std::uint16_t highest_area = 256;                   // offset 6
    std::uint16_t option_flags = 0;                     // offset 8
    std::uint8_t level_kill = 0xB0;                     // offset 10, priv_kill
    std::uint8_t level_adopt = 0xB0;                    // offset 11, priv_adopt
    std::uint8_t level_area = 0xB0;                     // offset 12, priv_area
    std::uint8_t level_abandon = 0xB0;                  // offset 13, priv_abandon
    std::uint8_t level_rawdir = 0xB0;                   // offset 14, priv_rawdir
    std::uint8_t operator_level = 0xD0;                 // offset 15, last-user record
    std::string date_format;           // offset 17 (12 bytes): editor dates; empty = none shown
    std::uint16_t mode_flags = 0;      // offset 29: display-mode bits (term/display.h DISP_*)
    std::uint16_t local_flags = 0;     // offset 31
    std::uint8_t quiet = 0;            // offset 33
    std::uint16_t line_mode = 0;       // offset 36: screen line mode 0, 24 or 42
    std::uint16_t section_count = 0;   // offset 38: complete list sections
    ColourCode menu_select{0x1E};      // offset 40
    ColourCode menu_text{0x03};        // offset 44
    ColourCode edit_line{0x34};        // offset 48
    ColourCode status_bar{0x2F};       // offset 52
    std::array<char, 24> drive_map{};  // offset 56: drives C-Z, replacement or 0
    std::uint8_t beta = 0;             // offset 82 (stored, not used)
    std::string log_file;              // log; length at offset 80; empty = no log file
    std::string root_path;             // root; always ends in a backslash; length at offset 81

    // The list sections: sections[0] always exists; after the configuration is loaded the
    // first section_count entries are the complete sections (none when section_count is 0).
    std::vector<ListSection> sections = std::vector<ListSection>(1);

    [[nodiscard]] bool has(std::uint16_t flag) const { return (option_flags & flag) != 0; }
    void set_flag(std::uint16_t flag, bool on) {
        option_flags = on ? (option_flags | flag) : (option_flags & ~flag);
    }
};

// The settings of this run.
Settings& settings();

}  // namespace tk
