// One directory read once and then looked up by name many times, for callers that check a
// whole listing of names against a directory (FILES.BBS reading, orphan search).
#pragma once
#include <string_view>
#include <vector>

#include "host/files/dir_search.h"

namespace tk::host {

class DirectoryIndex {
  public:
    // Reads the visible entries of `dos_dir` (attr as for find_files). False with errno set
    // when the directory cannot be read; the index is empty then.
    [[nodiscard]] bool read(std::string_view dos_dir, int attr = 0);

    // The entry named `name` (case ignored), or nullptr. O(log n), no directory access.
    const DirEntry* find(std::string_view name) const;

    // The entries matching a DOS wildcard pattern, in byte order, without reading again.
    std::vector<const DirEntry*> matching(std::string_view pattern) const;

    // All entries in byte order of their names.
    const std::vector<DirEntry>& entries() const { return entries_; }

  private:
    std::vector<DirEntry> entries_;
};

}  // namespace tk::host
