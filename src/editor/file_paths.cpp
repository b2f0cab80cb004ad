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
    return join_dos_path(line_directory(line, area), line.name);
}

}  // namespace tk
