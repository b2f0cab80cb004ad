// What the editor needs to know of the area being edited and of the run's services, in
// one place: the area's number, name, paths and flags, and the editor's date texts.
#pragma once
#include <cstdint>
#include <string>

namespace tk {

struct Area;
struct ListingLine;

int area_number(const Area& area);
std::string area_name(const Area& area);
std::string area_directory(const Area& area);
std::string area_files_bbs(const Area& area);
std::uint8_t area_privilege(const Area& area);
std::uint32_t area_locks(const Area& area);
bool area_usable(const Area& area);  // directory found accessible
bool area_files_bbs_exists(const Area& area);
void set_area_files_bbs_exists(Area& area);
bool area_backup_made(const Area& area);
void set_area_backup_made(Area& area);

// The directory a line's file lies in: its alternate path, or the area's directory.
std::string line_directory(const ListingLine& line, const Area& area);
// The path of a line's file, or empty when its name must not be joined to a directory
// (a path separator, a drive colon, "." or "..", or longer than a DOS name).
std::string line_file_path(const ListingLine& line, const Area& area);

// A DOS date in the editor's date format (empty when no date is shown).
std::string editor_date_text(std::uint16_t dos_date);

}  // namespace tk
