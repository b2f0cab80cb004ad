// A read-only look at the files database of BBS versions 1.20 and 1.70 for `tarn-kel
// --check`: the data file's chains, its records against the area index, the name index
// against the records and the B-tree's own structure, and the leftovers of killed runs.
// Nothing is written, locked or repaired: damage is reported with its file, offset and
// record.
#pragma once
#include <string>
#include <vector>

namespace tk::db {

struct DatabaseFinding {
    std::string kind;     // a short name of what was found, lower case with dashes
    int area = 0;         // the area concerned; 0 when it concerns the whole database
    std::string name;     // the file name concerned, if any
    std::string file;     // the database file concerned ("filesbbs.dat", ...), if any
    long offset = -1;     // the byte offset in that file; -1 when none
    std::string details;  // one sentence for the report
};

struct DatabaseCheck {
    std::vector<DatabaseFinding> findings;
    bool readable = true;  // false when the database could not be read at all
};

// Checks the files database in `directory` (the BBS directory, ending with a separator)
// with files opened read-only. `only_area` narrows the area checks to one area (0: all);
// `sysfile_areas` is the number of areas the area table holds.
[[nodiscard]] DatabaseCheck check_files_database(const std::string& directory, int only_area,
                                                 int sysfile_areas);

// Rebuilds the name index of the database in `directory` from its data file through the
// crash-safe install, refused while another run holds the database. False with `error` set
// when it could not be done.
[[nodiscard]] bool rebuild_index_offline(const std::string& directory, std::string& error);

}  // namespace tk::db
