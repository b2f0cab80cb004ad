#include "editor/file_paths.h"

#include "areas/area.h"
#include "editor/listing_line.h"
#include "host/paths.h"

namespace tk {

std::string join_dos_path(std::string_view dir, std::string_view name) {
    std::string path(dir);
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    path += name;
    return path;
}

std::string line_directory(const ListingLine& line, const Area& area) {
    return line.alternate_path.empty() ? area.directory : line.alternate_path;
}

std::string line_file_path(const ListingLine& line, const Area& area) {
    if (line.name.size() > LINE_NAME_WIDTH || !host::is_plain_name(line.name)) return {};
    // An area whose directory was not found (a database area is edited all the same) has no
    // folder: a bare name would be taken from the working directory.
    const std::string dir = line_directory(line, area);
    if (dir.empty()) return {};
    return join_dos_path(dir, line.name);
}

}  // namespace tk
