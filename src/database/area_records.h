// An area's records in and out of the files database: loading them for the editor or the
// list generator, saving the editor's listing as the area's HOLD file, and adding one record
// to another area (the destination of a copy or move).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "database/file_record.h"
#include "host/files/directory_index.h"

namespace tk {
struct Area;
}

namespace tk::db {

struct LoadOptions {
    bool check_directory = true;  // sizes and dates from the directory, wildcard matches
    bool show_counter = true;     // "Reading line: " and the count on row 2
    // The area's own directory as the caller has read it already (for its orphan search),
    // so that the load does not read it again; nullptr: the load reads it.
    const host::DirectoryIndex* area_directory = nullptr;
    // A record that cannot be read whole ends the run (-1) after its report; false: the
    // load stops there and says so (an add made while a listing has unsaved changes).
    bool stop_on_damage = true;
    // Every record as stored (wildcard matches and orphans too, only end records left out),
    // to be written back; implies no directory check.
    bool stored = false;
    // When set, each record is handed to it in listing order instead of being kept in the
    // vector: a caller that turns records into something else keeps only one at a time.
    std::function<void(FileRecord&&)> take = {};
};

// The area's records in listing order: its block (or its HOLD file when held), with the
// appended chain below its new-files record or at the end. Orphan, end and wildcard-match
// records are left out. A record that cannot be read whole is reported and gives `damaged`
// when `options.stop_on_damage` is false; otherwise it ends the run (ProgramEnd, exit code
// -1). An area without an area index record ends the run (-1).
enum class LoadResult { loaded, hold_file_unreadable, damaged };
[[nodiscard]] LoadResult load_area_records(const Area& area, std::vector<FileRecord>& out,
                                           LoadOptions options = {});

// The records of an area read from `source` from `offset` on, as loading reads a HOLD file
// (`links` false) or the data file (`links` true, chains in the open data file, below the
// new-files record when `new_files`). False when a record could not be read whole.
[[nodiscard]] bool load_records_from(const Area& area, ByteSource& source, long offset,
                                     bool new_files, bool links, std::vector<FileRecord>& out,
                                     LoadOptions options = {});

// Writes `records` as the area's HOLD file (through a temporary name) and makes the area held.
// False when nothing was written (reported); the old HOLD file then stays.
[[nodiscard]] bool save_area_records(const Area& area, const std::vector<FileRecord>& records);

// Adds a record for `line` to `destination`: to its HOLD file when it is held, else to the
// data file behind its new-files record or at the end of its chain. The record takes the
// destination's number, privilege and locks, keeps no alternate path (the file now lies in
// the destination's own directory) and is an entry of its own there, never a wildcard match.
// False when not added (reported), also when the destination's HOLD file or records cannot
// be read whole, and when the mark that the name index is being changed cannot be written
// (nothing is written then). A failure on the data file ends the run (ProgramEnd, -1) after
// restoring it.
[[nodiscard]] bool add_record_to_area(const Area& destination, const FileRecord& line);

// Gives the stored record of the file entry `name` of `area` that has the alternate path
// `old_path` (its HOLD file's when held, else the data file's) the alternate path `new_path`
// and writes the area's HOLD file with it at once; the area becomes held. The other records
// are written as stored, not as any listing has them. `not_written` when it could not be
// (reported, nothing changed); `no_such_record` when the area stores no such record.
enum class PathChange { written, not_written, no_such_record };
[[nodiscard]] PathChange change_record_path(const Area& area, const std::string& name,
                                            const std::string& old_path,
                                            const std::string& new_path);

}  // namespace tk::db
