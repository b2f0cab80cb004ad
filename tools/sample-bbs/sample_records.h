// Encoders of the BBS's binary records, made from the published layouts, for building
// sample BBS folders and test fixtures.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tk::sample {

// SYSTEM.BBS / SYSTEMn.BBS of BBS version 1.03 (212 bytes).
std::string system_bbs_record(std::int16_t privilege_code, std::string_view directory);
// SYSTEM%02X.DAT of BBS version 1.10 (512 bytes).
std::string system_dat_record(std::uint8_t privilege, std::string_view directory,
                              std::string_view description, std::string_view files_bbs = {},
                              std::uint16_t version = 110);
// One sysfile.dat record of BBS versions 1.20 and 1.70: 126 bytes and its tail.
std::string sysfile_record(std::uint16_t number, std::uint8_t privilege, std::uint32_t locks,
                           std::string_view description, std::string_view second,
                           std::string_view directory);
// The BBS parameter file: kind 1 (version byte 17) or kind 2 (version byte 18). Empty
// texts are left out (offset 0).
std::string bbs_parameter_file(int kind, std::string_view root, std::string_view uploader = {},
                               std::string_view lastuser_dir = {});
// LASTUS%02X.DAT (1083 bytes) and the -u option's name.BBS (180 bytes).
std::string lastus_record(std::uint8_t level, std::uint16_t baud, std::uint16_t last_area);
std::string user_file_record(std::int16_t privilege_code, std::uint16_t baud,
                             std::uint16_t last_area);

// The 1.03 code of a privilege level (8 for levels that have none).
std::int16_t privilege_code(std::uint8_t level);

}  // namespace tk::sample
