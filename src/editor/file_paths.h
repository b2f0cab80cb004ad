// Paths of the files a listing names. A name read from FILES.BBS or a record is joined to
// a directory only when it is a plain DOS name; anything else never reaches the disk.
#pragma once
#include <string>
#include <string_view>

namespace tk {

struct Area;
struct ListingLine;

// `name` in directory `dir` (a backslash is put between them when needed).
std::string join_dos_path(std::string_view dir, std::string_view name);

// The directory of a line's file: its alternate path when it has one, else the area's.
std::string line_directory(const ListingLine& line, const Area& area);

// The path of a line's file, or empty when its name must not be used on the disk: a path
// separator, a drive colon, "." or "..", or longer than a DOS name; or when the line has no
// directory (an area whose directory was not found).
std::string line_file_path(const ListingLine& line, const Area& area);

}  // namespace tk
