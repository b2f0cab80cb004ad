// Building the area table from the BBS's area files: SYSTEM*.BBS with DIR.BBS (1.03),
// SYSTEM%02X.DAT (1.10) and sysfile.dat (1.20 and 1.70); the directory check of an area
// and the control file's drive assignments.
#pragma once
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "areas/area.h"
#include "host/files/text_file.h"

namespace tk {

constexpr std::size_t SYSTEM_BBS_RECORD_SIZE = 212;
constexpr std::size_t SYSTEM_DAT_RECORD_SIZE = 512;
constexpr std::uint16_t SYSTEM_DAT_VERSION = 110;

// What the area readers take from one area file.
struct AreaFileRecord {
    std::uint8_t privilege = 0;
    std::string directory;    // as stored (trailing backslash, case as written)
    std::string files_bbs;    // explicit FILES.BBS path, 1.10 only
    std::string description;  // 1.10 and sysfile.dat
};

// Record decoders; none when the bytes do not hold a record: cut short before a field that
// is read (a field past the end is missing, never 0), or for 1.10 not version 110.
[[nodiscard]] std::optional<AreaFileRecord> decode_system_bbs(std::string_view bytes);
[[nodiscard]] std::optional<AreaFileRecord> decode_system_dat(std::string_view bytes);

// What a record cut short lacks: the first field read from it that lies past its end (a
// text field without its terminator before the end counts as cut), as "the directory path
// at offset 130"; empty when the record holds every field that is read.
std::string system_bbs_missing(std::string_view bytes);
std::string system_dat_missing(std::string_view bytes);

// The area number in an area file name: "SYSTEM.BBS" 0, "SYSTEM10.BBS" 10 (decimal),
// "SYSTEM0A.DAT" 10 (hexadecimal); none for other names.
[[nodiscard]] std::optional<std::uint16_t> system_bbs_number(std::string_view name);
[[nodiscard]] std::optional<std::uint16_t> system_dat_number(std::string_view name);

// Stores a directory path in an area: trailing backslash removed (not after a drive
// colon), upper-cased, name offset after the last "\" or ":"; FILES.BBS path = directory +
// "\FILES.BBS" unless `files_bbs` is given.
void set_area_paths(Area& area, std::string_view directory, std::string_view files_bbs = {});

// The last line of a DIR.BBS text (lines of up to 127 characters).
std::string dir_bbs_description(std::string_view text);

// Replaces a leading drive letter C-Z by its assignment in settings().drive_map.
void map_drive(std::string& path);

// Checks the current area's directory and FILES.BBS; true when a non-fatal error was shown
// (the area is then unusable for this run).
[[nodiscard]] bool check_area(Area& area);
// The same, leaving FILES.BBS open in `files_bbs` when it was looked for and opened, for a
// caller that reads it next.
[[nodiscard]] bool check_area(Area& area, host::TextReader& files_bbs);

// The readers: `rebuild` is the rebuild counter of the configuration load, `cache_time`
// the time of the cache being used (0 for none). The result is added to the counter; none
// when the BBS has no area files at all.
[[nodiscard]] std::optional<int> read_areas_103(int rebuild, std::time_t cache_time);
[[nodiscard]] std::optional<int> read_areas_110(int rebuild, std::time_t cache_time);
// sysfile.dat on an open handle (positioned anywhere; read from the start); none when the
// file's time cannot be read.
[[nodiscard]] std::optional<int> read_areas_sysfile(int rebuild, std::time_t cache_time,
                                                    int sysfile_handle);

}  // namespace tk
