// What every reader of an area's FILES.BBS shares: how a line splits into an entry's name and
// description, and the names in an area's directory that belong to the listing itself rather
// than being files of the area.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/files/directory_index.h"

namespace tk {

// Characters taken from FILES.BBS per line read; a longer line goes on as the next line.
constexpr std::size_t LISTING_READ_MAX = 511;

struct ListedLine {
    enum class Kind { end, comment, entry };
    Kind kind = Kind::comment;
    std::string text;         // a comment's text (" " for an empty line)
    std::string name;         // an entry's name as written (a wildcard keeps its pattern)
    std::string description;  // an entry's description
};

// Splits one FILES.BBS line (without its line end) as a list reads it: a NUL byte ends the
// line, "@" ends the area, ^Z reads as a space, a line starting with a blank, "-" or a control
// byte is a comment, any other line an entry whose name runs to the first white space.
ListedLine split_listed_line(std::string_view line);

// The files a listed name stands for: the one of that name, or every match of a wildcard;
// nothing for a name that is not a plain file name.
std::vector<const host::DirEntry*> listed_files(const host::DirectoryIndex& directory,
                                                std::string_view name);

// Names in an area's directory that are never orphans.
bool is_reserved_name(std::string_view name);

// Whether `name` is a backup of the area's FILES.BBS: `first_backup` ("FILES.BAK") itself or
// the same name with 0-9 or A-Z in place of its last character, case ignored.
bool is_listing_backup(std::string_view name, std::string_view first_backup);

// The first backup name of a FILES.BBS path: its extension replaced by ".BAK".
std::string backup_name(std::string_view files_bbs);

}  // namespace tk
