/*
 * Converts area index records between their 18-byte little-endian form and structs, and keeps the
 * whole index in memory sorted by area. find is a binary search and relies on the order load_bytes
 * sets up. The pointer it returns leads into the table, so it must not be used after the next
 * load_bytes or clear.
 */
#include "database/area_index.h"

#include <algorithm>

#include "host/little_endian.h"

namespace tk::db {

std::string encode_area_index_record(const AreaIndexRecord& r) {
    // The zero fill supplies bytes 3 and 17, which no put call below writes.
    std::string b(AREA_INDEX_RECORD_SIZE, '\0');
    host::put_u16(b, 0, static_cast<std::uint16_t>(r.area));
    host::put_u8(b, 2, r.privilege);
    host::put_u32(b, 4, r.locks);
    host::put_u32(b, 8, r.first);
    host::put_u32(b, 12, r.new_files);
    host::put_u8(b, 16, r.flags);
    return b;
}

AreaIndexRecord decode_area_index_record(std::string_view b) {
    AreaIndexRecord r;
    // The cast brings the sign back: 0xFFFF reads as area -1.
    r.area = static_cast<std::int16_t>(host::get_u16(b, 0));
    r.privilege = host::get_u8(b, 2);
    r.locks = host::get_u32(b, 4);
    r.first = host::get_u32(b, 8);
    r.new_files = host::get_u32(b, 12);
    r.flags = host::get_u8(b, 16);
    return r;
}

void AreaIndexTable::load_bytes(std::string_view bytes) {
    records_.clear();
    const std::size_t n = bytes.size() / AREA_INDEX_RECORD_SIZE;
    records_.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        records_.push_back(decode_area_index_record(
            bytes.substr(i * AREA_INDEX_RECORD_SIZE, AREA_INDEX_RECORD_SIZE)));
    // Stability matters for duplicates: lower_bound in find then lands on the one that came first
    // in the file.
    std::stable_sort(
        records_.begin(), records_.end(),
        [](const AreaIndexRecord& a, const AreaIndexRecord& b) { return a.area < b.area; });
    loaded_ = true;
}

const AreaIndexRecord* AreaIndexTable::find(int area) const {
    auto it = std::lower_bound(records_.begin(), records_.end(), area,
                               [](const AreaIndexRecord& r, int a) { return r.area < a; });
    return it != records_.end() && it->area == area ? &*it : nullptr;
}

}  // namespace tk::db
