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
    std::string name;       // upper case 8.3 name
    std::uint8_t attr = 0;  // ATTR_DIRECTORY for directories
    std::uint32_t size = 0;
    std::uint16_t date = 0;  // DOS packed date (local time)
    std::uint16_t time = 0;  // DOS packed time
    // A symbolic link to a file or folder: the size and times are its target's.
    bool link = false;
    // The name's own inode (a link's, for a link); the folder's device is the device of
    // every entry but a mount point.
    std::uint64_t inode = 0;
};

// True when the name fits the DOS 8.3 form: 1-8 name characters, optionally a dot and 1-3
// extension characters, none of them a control character, space or one of "*+,/:;<=>?[\]|.
// Names starting with "." never fit.
[[nodiscard]] bool is_dos_name(std::string_view name);

// DOS wildcard match of an 8.3 name against an 8.3 pattern (case ignored). Both are split
// into an 8-character name and a 3-character extension padded with blanks; "*" fills the
// rest of its field with "?", "?" matches any character or the padding. A name that does not
// fit those fields matches nothing; a pattern's surplus characters are cut off, as DOS does.
[[nodiscard]] bool dos_match(std::string_view name, std::string_view pattern);

// All entries of the directory part of `dos_pattern` whose names match its last component.
// attr 0 finds regular files; ATTR_DIRECTORY finds files and directories. Empty when the
// directory is missing or unreadable (errno is set then) or when nothing matches (errno
// ENOENT).
std::vector<DirEntry> find_files(std::string_view dos_pattern, int attr);

// Reads the directory `dos_dir` once: the visible entries matching `pattern`, in byte order.
// When two host names differ only in case, the one a path lookup would pick is kept.
// False with errno set when the directory is missing, unreadable or on an unmapped drive.
[[nodiscard]] bool read_directory(std::string_view dos_dir, std::string_view pattern, int attr,
                                  std::vector<DirEntry>& out);

// find-first / find-next over one search.
class DirSearch {
  public:
    [[nodiscard]] bool first(std::string_view dos_pattern, int attr);  // false: nothing found
    [[nodiscard]] bool next();
    const DirEntry& entry() const { return entries_[pos_]; }

  private:
    std::vector<DirEntry> entries_;
    std::size_t pos_ = 0;
};

}  // namespace tk::host
