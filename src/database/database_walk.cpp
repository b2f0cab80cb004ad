/*
 * Goes through the records of one area and hands everything out of order to the problem callback,
 * when one is set. walk_area reads the consecutive records of the row and leaves a link it finds
 * to follow; both pass records to note, which enters them in ReachedRecords and then calls the
 * record callback. The caller's ReachedRecords carries over from one walk_area call to the next,
 * so a record claimed by two areas is noticed only when both walks share it. Bad links are told
 * and the walk goes on; an unreadable record ends it with false.
 */
#include "database/database_walk.h"

#include <cerrno>
#include <cstring>

#include "btree/cbtree.h"
#include "database/chain_guard.h"
#include "database/stored_forms.h"
#include "host/files/raw_file.h"

namespace tk::db {

namespace {

bool is_new_files_record(const FileRecord& r) {
    return r.has(REC_COMMENT) && !r.description.empty() && r.description[0] == '>';
}

}  // namespace

std::string shown_text(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    return s;
}

std::string record_text(const FileRecord& r) {
    const std::string area = " of area " + std::to_string(r.area);
    return r.name.empty() ? "a comment record" + area : "record " + shown_text(r.name) + area;
}

std::string read_problem(ReadResult result, const FileRecord& head) {
    // Only bad_texts may use the head: after short_head the caller's record was not decoded and
    // may still hold the one read before it. For failed, errno must still be that of the read.
    switch (result) {
        case ReadResult::short_head:
            return "a record is cut short by the end of the file";
        case ReadResult::bad_texts:
            return record_text(head) + " has text lengths that run past the end of the file";
        case ReadResult::failed:
            return std::string("a record cannot be read: ") + std::strerror(errno);
        default:
            return "a record cannot be read";
    }
}

bool key_matches(std::string_view key, std::string_view name) {
    return cb_default_compare(reinterpret_cast<const std::uint8_t*>(key.data()),
                              static_cast<int>(key.size()),
                              reinterpret_cast<const std::uint8_t*>(name.data()),
                              static_cast<int>(name.size())) == 0;
}

bool indexed_record(const FileRecord& r, bool in_row) {
    // Being an orphan excludes a record only in the row; on a chain the flags in their stored form
    // decide.
    if (r.has(REC_END) || (in_row && r.has(REC_ORPHAN))) return false;
    return (flags_to_store(r.flags, r.name) & REC_FILE) != 0 && !index_key(r).empty();
}

void DataWalk::note(int area, long at, const FileRecord& r, bool in_row, ReachedRecords& reached) {
    // The first reach wins: the entry keeps its area and the record callback does not run again.
    // Adding the offset twice would also list it twice in the reached order.
    if (const ReachedRecord* before = reached.find(at)) {
        tell("record-shared", area, at, r,
             record_text(r) + " is reached from area " + std::to_string(before->area) +
                 " and again from area " + std::to_string(area) +
                 (in_row ? "'s records" : "'s chain"));
        return;
    }
    const bool indexed = indexed_record(r, in_row);
    reached.add(at, ReachedRecord{index_key(r), static_cast<std::int16_t>(area), indexed, in_row,
                                  is_new_files_record(r), false});
    if (record) record(r, at, indexed);
}

// Offset 0 means no link, so it ends the chain. A loop or the end of the file still returns true;
// only an unreadable record gives false.
bool DataWalk::follow(int area, long at, ReachedRecords& reached) {
    ChainGuard guard(length_, true);
    FileRecord r;
    while (at != 0) {
        if (!guard.fresh(at)) {
            tell("chain-loop", area, at, r,
                 "the chain of area " + std::to_string(area) + " comes back to " +
                     std::to_string(at) + " and is not followed further");
            return true;
        }
        long next = 0;
        const ReadResult res = read_record(data_, at, r, next);
        if (res == ReadResult::end) return true;
        if (res != ReadResult::ok) {
            tell("record-unreadable", area, at, r, read_problem(res, r));
            return false;
        }
        // The record's area is a signed 16-bit field, so the number is narrowed before comparing:
        // 40000 would compare as -25536. A record of another area is told, but still noted and its
        // link followed.
        if (!r.has(REC_END) && r.area != static_cast<std::int16_t>(area))
            tell("chain-record-wrong-area", area, at, r,
                 record_text(r) + " is on the chain of area " + std::to_string(area));
        long link = static_cast<long>(r.link);
        // A link equal to the length is refused too: in a file of 1000 bytes nothing starts at
        // 1000. Clearing it ends the chain after this record has been noted.
        if (link != 0 && link >= length_) {
            tell("link-outside-data", area, at, r,
                 record_text(r) + " links to " + std::to_string(link) +
                     ", past the end of the data file");
            link = 0;
        }
        if (!r.has(REC_END)) note(area, at, r, false, reached);
        at = link;
    }
    return true;
}

bool DataWalk::walk_area(const AreaIndexRecord& ax, ReachedRecords& reached) {
    const int area = ax.area;
    long offset = static_cast<long>(ax.first);
    FileRecord r;
    // An offset equal to the length passes this test; the first read then gives end, and the area
    // is simply empty.
    if (offset > length_) {
        tell(
            "area-outside-data", area, offset, r,
            "the area index sends area " + std::to_string(area) + " past the end of the data file");
        return true;
    }
    long pending = 0;
    bool new_files_seen = false;
    for (bool first = true;; first = false) {
        long next = 0;
        const ReadResult res = read_record(data_, offset, r, next);
        // Leaves the loop rather than the method, because a link found in the row may still have
        // to be followed.
        if (res == ReadResult::end) break;
        if (res != ReadResult::ok) {
            tell("record-unreadable", area, offset, r, read_problem(res, r));
            return false;
        }
        if (r.area != static_cast<std::int16_t>(area)) {
            // An area sent to the end record has no records: an empty area as a database
            // made without a re-index leaves it.
            if (first && !r.has(REC_END))
                tell("area-start-wrong", area, offset, r,
                     "the area index sends area " + std::to_string(area) + " to " + record_text(r) +
                         ": the area shows none of its records");
            break;
        }
        note(area, offset, r, true, reached);
        const long link = static_cast<long>(r.link);
        // One link waits at a time. With links 500 and then 900 before the new-files record, 500
        // waits and 900 is told as ignored. Once the waiting chain has been followed, pending is 0
        // again and a later link in the row is taken up.
        if (link != 0 && link >= length_)
            tell("link-outside-data", area, offset, r,
                 record_text(r) + " links to " + std::to_string(link) +
                     ", past the end of the data file");
        else if (link != 0 && pending == 0)
            pending = link;
        else if (link != 0)
            tell("link-ignored", area, offset, r,
                 record_text(r) + " links to " + std::to_string(link) +
                     ", but the area's chain starts at an earlier record: that link is never "
                     "followed");
        if (is_new_files_record(r)) new_files_seen = true;
        // Added records belong below the new-files record.
        if (pending != 0 && new_files_seen) {
            if (!follow(area, pending, reached)) return false;
            // Cleared so that the call after the loop does not walk the same chain again and
            // report its records as shared.
            pending = 0;
        }
        offset = next;
    }
    // Reached with a link still waiting when the row held no new-files record after it.
    if (pending != 0 && !follow(area, pending, reached)) return false;
    if (ax.has(AX_HAS_NEW_FILES)) {
        const ReachedRecord* nf = reached.find(static_cast<long>(ax.new_files));
        // Being reached is not enough: the record must have been reached first from this area and
        // in its row. One that another area claimed earlier fails here.
        if (!nf || nf->area != static_cast<std::int16_t>(area) || !nf->in_row || !nf->new_files) {
            // No record was read for this finding, so an empty one stands in; the problem holds
            // only a reference, valid until the callback returns.
            FileRecord none;
            tell("area-new-files-wrong", area, static_cast<long>(ax.new_files), none,
                 "the area index names " + std::to_string(ax.new_files) +
                     " as the new-files record of area " + std::to_string(area) +
                     ", which is not a \">\" comment record of that area");
        }
    }
    return true;
}

}  // namespace tk::db
