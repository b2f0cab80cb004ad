// The files database of BBS versions 1.20 and 1.70 while the program runs: the data file
// ("filesbbs.dat"), the area index ("filesbbs.adx"), the name index ("filesbbs.ndx") and
// the held areas, whose HOLD files ("FA%05u.TMP") replace their records until re-indexing.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "database/area_index.h"
#include "database/file_record.h"

namespace tk {
struct TreeHandle;
}

namespace tk::db {

struct FilesDatabase {
    bool in_use = false;
    std::string directory;   // the BBS directory, ending with a separator
    int data = -1;           // data file, read and write
    long data_length = 0;    // bounds every link (refresh_data_length: as the file is now)
    long opened_length = 0;  // the data file's length when it was opened
    // Per area loaded from the data file in this run: the data file's length then. Records
    // the BBS appended to a held area's chain after that are not in its HOLD file.
    std::map<std::uint16_t, long> loaded_at;
    std::unique_ptr<FileSource> data_source;
    TreeHandle* names = nullptr;  // the name index
    AreaIndexTable area_index;
    std::set<std::uint16_t> held;  // held areas
    long insertions = 0;           // name-index entries made in this run
    // Test seam: called with the step number before each step of an install (install.h).
    void (*install_step_hook)(int step) = nullptr;
    int install_step = 0;

    std::string path(std::string_view extension) const;
};

FilesDatabase& files_database();
// Closes what is open and forgets the state (tests; the exit routine leaves it to the end).
void reset_files_database();

// The BBS directory of this run with a trailing separator.
std::string bbs_directory();

// Start-up: checks that the database is there, starts the B-tree engine, finishes or
// discards an interrupted install, takes up HOLD files, opens the data file and the name
// index (rebuilding an index that cannot be opened). On an error (reported) the run cannot
// use the database: no files database in the BBS directory, another run holding it, the
// B-tree engine not starting, or a data file or name index that cannot be opened. A failure
// while finishing an interrupted install ends the run (ProgramEnd, -1).
enum class OpenError { none, no_database, in_use, engine, unusable };
[[nodiscard]] OpenError open_files_database();
// A start that changes nothing: the database's files are looked for and the data file is
// opened for reading only, the HOLD files are noted as held areas and the area index can be
// loaded; no lock is taken, the B-tree engine and the name index are left closed, nothing
// left by a killed run is finished or removed and the exit routine re-indexes nothing.
[[nodiscard]] OpenError open_files_database_read_only();
// Loads the area index table once; the number of records, 0 when it cannot be loaded.
std::size_t load_area_index();
// After the area table is built: the area index must have one record per sysfile.dat area,
// else message 0x1447; false then, and when the area index cannot be loaded (reported).
[[nodiscard]] bool check_area_index_count(int sysfile_areas);

// "FA%05u.TMP" in the BBS directory.
std::string hold_file_name(int area);
[[nodiscard]] bool is_held(int area);
void add_held_area(int area);
// The area number of a HOLD file name read with "FA%u.TMP", or -1.
int hold_file_area(std::string_view name);

// Dot-names beside the name index (invisible to DOS searches): the index being rebuilt, and
// the mark that says the index is being changed in place.
inline constexpr const char* REBUILT_INDEX_FILE_NAME = ".filesbbs.ndx.new";
inline constexpr const char* INDEX_CHANGING_MARKER_NAME = ".filesbbs.ndx.changing";

// Rebuilds the name index from the data file under a temporary name and puts it in place;
// the handle is reopened. False when it could not be (reported).
[[nodiscard]] bool rebuild_name_index();

// Sets or removes the mark that says the name index is being changed in place (a
// dot-name beside it); a start that finds the mark rebuilds the index. False (errno set)
// when the mark could not be written whole, or could not be removed: the index must not be
// changed in place without it, while a mark left behind only costs the next start a rebuild.
[[nodiscard]] bool mark_name_index_changing(bool changing);
// Where that mark is kept.
std::string name_index_mark_path();

// Looks at the data file's length again (the BBS appends records while the program runs);
// data_length and the data source follow it. The length; -1 when it cannot be measured
// (the length known stays).
long refresh_data_length();

// Whether an area index offset lies inside the data file; one past it is reported (the area
// then has nothing to read there).
[[nodiscard]] bool offset_in_data_file(int area, std::uint32_t offset);

// Reports a record that cannot be read whole: "data file read error at <offset>", the file,
// the record (its name and area when its head could be read) and the reason. `head` is the
// record as read_record left it.
void report_bad_record(ReadResult result, long offset, const std::string& file,
                       const FileRecord& head);
// The same report, then the run ends with exit code -1: nothing is written or re-indexed
// over data that could not be read, and every HOLD file stays for the next run.
[[noreturn]] void stop_on_bad_record(ReadResult result, long offset, const std::string& file,
                                     const FileRecord& head);

}  // namespace tk::db
