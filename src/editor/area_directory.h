// One read of an area's directory, for the many lookups that loading a listing and
// looking for orphans make: exact names by binary search, patterns by DOS matching.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "host/dir_search.h"

namespace tk {

// The path of `name` in directory `dir` (a trailing backslash is added when needed).
std::string join_dos_path(std::string_view dir, std::string_view name);

class AreaDirectory {
  public:
    AreaDirectory() = default;
    // Reads the regular files of the directory (one search).
    explicit AreaDirectory(std::string_view dir);
    // For tests and benchmarks: entries given directly.
    explicit AreaDirectory(std::vector<host::DirEntry> entries);

    // The file named exactly `name` (upper case), or none.
    const host::DirEntry* find(std::string_view name) const;
    // The files matching a DOS pattern, in directory order.
    std::vector<const host::DirEntry*> matching(std::string_view pattern) const;
    const std::vector<host::DirEntry>& entries() const { return entries_; }

  private:
    std::vector<host::DirEntry> entries_;  // in byte order of their names
};

}  // namespace tk
