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

// True when the run serves a remote caller (the operator at the console has every right).
bool remote_caller();

// For a remote caller: false when the file's real location (after symbolic links) lies
// outside the drive map or is one of the BBS's own files — anything in the folder of the
// control file, the BBS root, the BBS parameter file or the last-user records, the log
// file and the list files. True at the console and for a path that does not exist.
bool caller_may_reach(const std::string& dos_path);

// The same judged on an open descriptor, so that a link swapped in after the check above
// cannot lead elsewhere.
bool caller_may_reach_open(int fd);

// For a remote caller: false when directory `dos_dir` is outside the drive map, is one of
// the BBS's own folders, or is (or lies below) the folder of an area the caller may not
// use (a folder yet to be made: the nearest one above it that is there). True at the
// console.
bool caller_may_use_folder(const std::string& dos_dir);

}  // namespace tk
