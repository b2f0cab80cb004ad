// What writing a record does to it: the upload-date rule, the stored flags, the privilege
// override and, when an area is being re-indexed, the "@" and ">" comment conventions and
// the name-index entry.
#pragma once
#include <cstdint>
#include <string>

#include "database/area_index.h"
#include "database/file_record.h"

namespace tk {
struct TreeHandle;
}

namespace tk::db {

// Privilege of everything after a "@" comment (and of records appended to an area that has
// one but no new-files record).
constexpr std::uint8_t MARKED_PRIVILEGE = 176;

// The area index record being built while re-indexing one area.
struct IndexBuild {
    AreaIndexRecord built;
    std::uint8_t area_privilege = 0;  // the area's own level (area table)
    std::uint8_t privilege_override = 0;
    TreeHandle* names = nullptr;  // the name index the entries go to
};

// Applies the rules to `record`, to be written at `position`; `index` is the re-index state
// (null for HOLD files and appends, which write without indexing). Returns the bytes.
std::string prepare_record(FileRecord& record, long position, IndexBuild* index);

// Enters a written file entry in the name index (re-index only). False when the insert
// failed (the engine's report printed): the index then lacks the entry and must not be
// installed.
[[nodiscard]] bool index_written_record(const FileRecord& record, long position, TreeHandle* names);

}  // namespace tk::db
