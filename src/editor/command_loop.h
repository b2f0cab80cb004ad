// The editor's command loop on a loaded listing: one command per key until the operator
// leaves the area with Q (save) or ESC (discard, asking first when there are changes).
#pragma once

namespace tk {

struct Area;

// Runs the loop; when it returns the listing has been released.
void edit_area();

// Writes the listing when it has changed: to the files database when that is in use,
// else to FILES.BBS. 1 when saved (or nothing to save), 0 when writing failed.
int save_area();

// How the listings of the files database are loaded and saved (set by the files database
// when it is in use): 1 on success, 0 when the area cannot be edited or saved.
struct DatabaseListings {
    int (*load)(Area& area) = nullptr;
    int (*save)(Area& area) = nullptr;
};
DatabaseListings& database_listings();

}  // namespace tk
