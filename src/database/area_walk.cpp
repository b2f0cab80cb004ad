/*
 * Reads an area's records one after another and hands them to the callbacks; follow() takes up the
 * linked chain, in mid-row or once the row has ended. Each loop reuses one record, so a callback
 * must take what it wants before it returns.
 */
#include "database/area_walk.h"

#include <cstdint>

#include "database/chain_guard.h"

namespace tk::db {

std::optional<WalkFailure> AreaWalk::follow(long offset) const {
    ChainGuard guard(link_limit);
    FileRecord r;
    while (offset != 0 && guard.fresh(offset)) {
        long after = 0;
        const ReadResult res = read_record(*data, offset, r, after);
        if (res == ReadResult::end) return std::nullopt;
        if (res != ReadResult::ok) return WalkFailure{res, offset, data_file, r};
        const long at = offset;
        // Taken before chained() runs, since the callback gets the record by reference and may
        // change it.
        offset = link_of(r);
        if (!r.has(REC_END)) chained(r, at);
    }
    return std::nullopt;
}

std::optional<WalkFailure> AreaWalk::walk(ByteSource& source, const std::string& file, long offset,
                                          int area, bool follow_links) const {
    long pending = 0;
    FileRecord r;
    for (;;) {
        long next = 0;
        const ReadResult res = read_record(source, offset, r, next);
        if (res == ReadResult::end) break;
        if (res != ReadResult::ok) return WalkFailure{res, offset, file, r};
        offset = next;
        // Cut to 16 bits to match the stored number: area 40000 is compared as -25536.
        if (r.area != static_cast<std::int16_t>(area)) break;
        if (follow_links && pending == 0) pending = link_of(r);
        row(r);
        if (pending != 0 && chain_now && chain_now()) {
            if (auto failed = follow(pending)) return failed;
            pending = 0;
        }
    }
    if (pending != 0) return follow(pending);
    return std::nullopt;
}

}  // namespace tk::db
