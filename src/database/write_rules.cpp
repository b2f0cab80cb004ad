/*
 * Turns a record into the bytes to store and, during a re-index, enters file records in the name
 * index. prepare_record changes the caller's record in place, so index_written_record needs that
 * same record afterwards, with its position. IndexBuild carries the area's state from one record
 * to the next.
 */
#include "database/write_rules.h"

#include "btree/cb_names.h"
#include "btree/cbtree.h"
#include "database/files_database.h"
#include "database/stored_forms.h"

namespace tk::db {

std::string prepare_record(FileRecord& r, long position, IndexBuild* index) {
    r.flags = flags_to_store(r.flags, r.name);
    if (index && r.has(REC_COMMENT) && !r.description.empty()) {
        r.alternate_path.clear();
        r.uploader.clear();
        if (r.description[0] == '@') {
            index->built.flags |= AX_HAS_PRIVILEGE_MARK;
            if (index->area_privilege < MARKED_PRIVILEGE)
                index->privilege_override = MARKED_PRIVILEGE;
        }
        // Only the first ">" comment sets the position; the flag blocks later ones.
        if (!index->built.has(AX_HAS_NEW_FILES) && r.description[0] == '>') {
            index->built.flags |= AX_HAS_NEW_FILES;
            index->built.new_files = static_cast<std::uint32_t>(position);
        }
    }
    if (r.has(REC_FILE)) {
        if (r.upload_date == 0) r.upload_date = r.file_date;
        if (r.upload_time == 0) r.upload_time = r.file_time;
        // Dates alone are compared: on equal dates a later file time changes nothing.
        if (r.file_date > r.upload_date) {
            r.upload_date = r.file_date;
            r.upload_time = r.file_time;
        }
    }
    // Coming after the "@" test, this raises the marking comment too: with override 176, 10
    // becomes 176 and 200 stays.
    if (index && index->privilege_override && r.privilege < index->privilege_override)
        r.privilege = index->privilege_override;
    clamp_record_texts(r);
    return encode_record(r);
}

bool index_written_record(const FileRecord& r, long position, TreeHandle* names) {
    // Wildcard records lost REC_FILE in prepare_record, so they succeed here without an entry.
    if (!names || !r.has(REC_FILE)) return true;
    std::string key = r.name.substr(0, RECORD_NAME_MAX);
    if (key.empty()) return true;
    bool ok = true;
    // The new index is not flushed here: it is a file of its own until it is installed, its
    // blocks wait in the block cache and reach it, gathered, when it is closed.
    if (!cbinsert(names, key.data(), static_cast<std::int16_t>(key.size()),
                  static_cast<std::int32_t>(position), 1)
             .ok()) {
        cb_print_failure();
        ok = false;
    }
    ++files_database().insertions;
    return ok;
}

}  // namespace tk::db
