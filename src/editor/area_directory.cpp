/*
 * Reads a folder once into a vector sorted by name, so exact lookups can use binary search while
 * pattern lookups scan it from front to back.
 */
#include "editor/area_directory.h"

#include <algorithm>

namespace tk {

std::string join_dos_path(std::string_view dir, std::string_view name) {
    std::string path(dir);
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    path += name;
    return path;
}

AreaDirectory::AreaDirectory(std::string_view dir)
    : AreaDirectory(host::find_files(join_dos_path(dir, "*.*"), 0)) {}

AreaDirectory::AreaDirectory(std::vector<host::DirEntry> entries) : entries_(std::move(entries)) {
    std::stable_sort(
        entries_.begin(), entries_.end(),
        [](const host::DirEntry& a, const host::DirEntry& b) { return a.name < b.name; });
}

// lower_bound gives the first name not less than the wanted one, so a miss shows as the end or as
// a different name. The result points into entries_ and lives no longer than this object.
const host::DirEntry* AreaDirectory::find(std::string_view name) const {
    auto it =
        std::lower_bound(entries_.begin(), entries_.end(), name,
                         [](const host::DirEntry& e, std::string_view n) { return e.name < n; });
    return it != entries_.end() && it->name == name ? &*it : nullptr;
}

std::vector<const host::DirEntry*> AreaDirectory::matching(std::string_view pattern) const {
    std::vector<const host::DirEntry*> found;
    for (const host::DirEntry& e : entries_)
        if (host::dos_match(e.name, pattern)) found.push_back(&e);
    return found;
}

}  // namespace tk
