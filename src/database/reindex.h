// Re-indexing at the end of a run: a new data file, area index and name index written from
// the data file and the HOLD files in area-table order, each area's appended chain folded
// back in place, then installed (install.h).
#pragma once

namespace tk::db {

// The exit routine's step: re-indexes when the database is in use and an area is held.
void reindex_at_exit();

// Builds and installs the new database. Every failure ends the run with exit code -1 and
// leaves the old database and the HOLD files as they were.
void reindex();

}  // namespace tk::db
