// The catalogue texts of the list generator, formatted with their arguments, and the
// date texts of the lists.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tk::listgen {

std::string uploaded_by_text();                              // "Uploaded by:"
std::string updated_text();                                  // "Updated:"
std::string processing_prm_text();                           // "processing .PRM file"
std::string all_files_total_text(std::string_view grouped);  // "***** ... total files in all areas"
std::string all_bytes_total_text(std::string_view grouped);  // "***** ... total bytes in all areas"
std::string area_files_total_text(std::string_view grouped, std::uint16_t area);
std::string area_bytes_total_text(std::string_view grouped, std::uint16_t area);
std::string area_header_text(std::uint16_t area, std::string_view description);
std::string processing_area_text(std::uint16_t area, std::string_view directory);
std::string no_files_text();  // "No files"
std::string area_not_found_text(std::uint16_t area);

// Why a run that could read no area at all keeps the old lists: the first path that failed
// and the drive map it went through.
std::string no_area_read_text();

// A DOS date in a list's date pattern.
std::string list_date_text(std::uint16_t dos_date, const std::string& pattern);
// "Updated:" cut to 12 characters, a blank and today's stamp.
std::string date_line();

}  // namespace tk::listgen
