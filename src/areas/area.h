// The file areas of the BBS: one Area record per area, all of them in one list in
// ascending area number (the area table). The compiled cache stores the records of checked
// areas; area_cache.h gives their layout there.
#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <string_view>

namespace tk {

// Area flags.
constexpr std::uint16_t AREA_BACKUP_MADE = 0x0001;  // FILES.BBS backed up in this run
constexpr std::uint16_t AREA_FILES_BBS = 0x0002;    // FILES.BBS exists
constexpr std::uint16_t AREA_DIR_EXISTS = 0x0008;   // directory exists: the area is usable
constexpr std::uint16_t AREA_CHECKED = 0x0080;      // checked in this run

struct Area {
    std::uint16_t number = 0;
    std::uint16_t name_offset = 0;  // where the last component of the directory path begins
    std::uint8_t privilege = 0;     // level needed to use the area
    std::uint32_t locks = 0;        // bit 0 lock A ... bit 25 lock Z, bit 26 lock 0 ... 31 lock 5
    std::uint16_t flags = 0;
    std::string directory;  // upper case, no trailing backslash; empty: the area is unusable
    std::string files_bbs;  // path of its FILES.BBS, upper case
    std::string description;

    [[nodiscard]] bool has(std::uint16_t flag) const { return (flags & flag) != 0; }
    // The short name shown in the area picker: the directory path from the name offset.
    std::string_view short_name() const {
        return name_offset <= directory.size() ? std::string_view(directory).substr(name_offset)
                                               : std::string_view();
    }
};

// The area table. References to its records stay valid until release().
class AreaTable {
  public:
    // The area with that number, its texts released and its name offset, privilege, flags
    // cleared (number and locks stay); a new zero-filled record linked in at its place in
    // number order when there is none. It becomes the current area.
    Area& find_or_make(std::uint16_t number);
    // The area with that number, or nullptr.
    Area* find(int number);
    const Area* find(int number) const;
    // Releases every record.
    void release();

    Area* current() const { return current_; }
    std::size_t size() const { return areas_.size(); }
    [[nodiscard]] bool empty() const { return areas_.empty(); }

    // In ascending area number.
    auto begin() { return areas_.begin(); }
    auto end() { return areas_.end(); }
    auto begin() const { return areas_.begin(); }
    auto end() const { return areas_.end(); }

  private:
    std::list<Area> areas_;
    Area* current_ = nullptr;
};

// The area table of this run.
AreaTable& area_table();

// Shorthands on the area table of this run.
Area& find_or_make_area(std::uint16_t number);
Area* find_area(int number);
void release_areas();

}  // namespace tk
