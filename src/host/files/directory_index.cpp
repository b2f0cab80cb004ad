/*
 * Answers name and wildcard lookups from one stored directory listing, which read replaces.
 */
#include "host/files/directory_index.h"

#include <algorithm>

#include "host/files/dos_case.h"

namespace tk::host {

bool DirectoryIndex::read(std::string_view dos_dir, int attr) {
    return read_directory(dos_dir, "*.*", attr, entries_);
}

const DirEntry* DirectoryIndex::find(std::string_view name) const {
    const std::string key = upper_ascii(name);
    // The binary search relies on read_directory delivering upper-case names in byte order.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const DirEntry& e, const std::string& k) { return e.name < k; });
    return it != entries_.end() && it->name == key ? &*it : nullptr;
}

std::vector<const DirEntry*> DirectoryIndex::matching(std::string_view pattern) const {
    std::vector<const DirEntry*> out;
    for (const DirEntry& e : entries_)
        if (dos_match(e.name, pattern)) out.push_back(&e);
    // These pointers lead into entries_ and become invalid with the next read.
    return out;
}

}  // namespace tk::host
