/*
 * Keeps the area records in a list sorted by number, one record per number, and remembers the one
 * last given out by find_or_make. A lookup with find leaves that current area alone, while release
 * drops it together with the records. The free functions work on a single table built on first
 * use.
 */
#include "areas/area.h"

namespace tk {

Area& AreaTable::find_or_make(std::uint16_t number) {
    // Area files and the cache come in ascending number: a new highest number goes last.
    auto it = areas_.end();
    // With areas 1, 3 and 5 present, 7 skips the scan and goes last, while 4 stops at 5 and is
    // inserted before it.
    if (!areas_.empty() && areas_.back().number >= number) {
        it = areas_.begin();
        while (it != areas_.end() && it->number < number)
            ++it;
    }
    if (it != areas_.end() && it->number == number) {
        it->name_offset = 0;
        it->privilege = 0;
        it->flags = 0;
        it->directory.clear();
        it->files_bbs.clear();
        it->description.clear();
    } else {
        it = areas_.insert(it, Area{});
        it->number = number;
    }
    current_ = &*it;
    return *it;
}

Area* AreaTable::find(int number) {
    for (Area& a : areas_)
        if (a.number == number) return &a;
    return nullptr;
}

const Area* AreaTable::find(int number) const {
    for (const Area& a : areas_)
        if (a.number == number) return &a;
    return nullptr;
}

void AreaTable::release() {
    areas_.clear();
    current_ = nullptr;
}

AreaTable& area_table() {
    static AreaTable table;
    return table;
}

Area& find_or_make_area(std::uint16_t number) {
    return area_table().find_or_make(number);
}
Area* find_area(int number) {
    return area_table().find(number);
}
void release_areas() {
    area_table().release();
}

}  // namespace tk
