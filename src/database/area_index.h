// The area index ("filesbbs.adx"): one 18-byte record per area saying where the area's
// records start in the data file and whether it has a "@" or ">" comment record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tk::db {

constexpr std::size_t AREA_INDEX_RECORD_SIZE = 18;

// Area index flags (offset 16).
constexpr std::uint8_t AX_HAS_PRIVILEGE_MARK = 0x01;  // a "@" comment record
constexpr std::uint8_t AX_HAS_NEW_FILES = 0x02;       // a ">" comment record (new files)

struct AreaIndexRecord {
    std::int16_t area = 0;        // 0
    std::uint8_t privilege = 0;   // 2 (3 is zero)
    std::uint32_t locks = 0;      // 4
    std::uint32_t first = 0;      // 8: offset of the area's first record
    std::uint32_t new_files = 0;  // 12: offset of its new-files record (with AX_HAS_NEW_FILES)
    std::uint8_t flags = 0;       // 16 (17 is zero)

    [[nodiscard]] bool has(std::uint8_t bits) const { return (flags & bits) != 0; }
};

std::string encode_area_index_record(const AreaIndexRecord& record);
AreaIndexRecord decode_area_index_record(std::string_view bytes);  // 18 bytes

// The table in memory: every whole record of the file (a surplus of fewer than 18 bytes is
// ignored), sorted by area number; records of equal numbers keep their file order.
class AreaIndexTable {
  public:
    void load_bytes(std::string_view file_bytes);
    // The first record of that area, or nullptr.
    const AreaIndexRecord* find(int area) const;
    std::size_t size() const { return records_.size(); }
    const std::vector<AreaIndexRecord>& records() const { return records_; }
    [[nodiscard]] bool loaded() const { return loaded_; }
    void clear() { records_.clear(), loaded_ = false; }

  private:
    std::vector<AreaIndexRecord> records_;
    bool loaded_ = false;
};

}  // namespace tk::db
