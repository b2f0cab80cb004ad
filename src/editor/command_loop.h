// The editor's command loop on a loaded listing: one command per key until the operator
// leaves the area with Q (save) or ESC (discard, asking first when there are changes).
#pragma once
#include <string>

namespace tk {

struct Area;
struct ListingLine;

// Runs the loop; when it returns the listing has been released.
void edit_area();

// Writes the listing when it has changed: to the files database when that is in use,
// else to FILES.BBS. 1 when saved (or nothing to save), 0 when writing failed.
int save_area();

// How the listings of the files database are loaded and saved (set by the files database
// when it is in use): 1 on success, 0 when the area cannot be edited or saved. `add_line`
// appends one line to another area (the destination of a copy or move).
struct DatabaseListings {
    int (*load)(Area& area) = nullptr;
    int (*save)(Area& area) = nullptr;
    int (*add_line)(Area& area, const ListingLine& line) = nullptr;
    // The stored record of `line` takes the alternate path `new_path` at once (the area's
    // HOLD file is written): 1 done, 0 failed (reported), -1 no stored record names it.
    int (*change_path)(const Area& area, const ListingLine& line,
                       const std::string& new_path) = nullptr;
};
DatabaseListings& database_listings();

}  // namespace tk
