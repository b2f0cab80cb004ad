// Directory search in the manner of DOS find-first/find-next: only 8.3 names are visible,
// reported in upper case, in byte order; a directory is read once per search.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tk::host {

constexpr std::uint8_t ATTR_DIRECTORY = 0x10;

struct DirEntry {
    std::string name;      // upper case 8.3 name
    std::uint8_t attr = 0; // ATTR_DIRECTORY for directories
    std::uint32_t size = 0;
    std::uint16_t date = 0;  // DOS packed date (local time)
    std::uint16_t time = 0;  // DOS packed time
};

// DOS wildcard match of an 8.3 name against an 8.3 pattern (case ignored).
bool dos_match(std::string_view name, std::string_view pattern);

// All entries of the directory part of `dos_pattern` whose names match its last component.
// attr 0 finds regular files; ATTR_DIRECTORY finds files and directories. Empty when the
// directory is missing or unreadable (errno is set then).
std::vector<DirEntry> find_files(std::string_view dos_pattern, int attr);

// find-first / find-next over one search.
class DirSearch {
public:
    bool first(std::string_view dos_pattern, int attr);  // false: nothing found
    bool next();
    const DirEntry& entry() const { return entries_[pos_]; }

private:
    std::vector<DirEntry> entries_;
    std::size_t pos_ = 0;
};

}  // namespace tk::host
