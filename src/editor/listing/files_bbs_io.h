// Reading an area's FILES.BBS into the listing (with its directory's sizes, dates and
// orphans) and writing the listing back with a backup of the old file.
#pragma once
#include <string>
#include <string_view>

#include "areas/listing_names.h"
#include "host/files/directory_index.h"

namespace tk {

struct EditorSession;

struct Area;

// Fills the listing from the area's FILES.BBS, offering to create a missing one, adds the
// orphans and shows the listing from its top. 1 when the editor may run, 0 when not.
int read_files_bbs(EditorSession& session, Area& area);

// The names in the area's directory; none for an area without a directory.
host::DirectoryIndex read_directory_index(const Area& area);
// Appends an orphan line for every file of the area's directory without an entry.
void find_orphans(EditorSession& session, Area& area);
// The same with the area's directory as read already.
void find_orphans(EditorSession& session, const host::DirectoryIndex& dir);

// Writes the listing to the area's FILES.BBS when it has changed, keeping the old file
// as a backup once per area and run. 1 when the listing is saved (or had no changes),
// 0 when writing failed: the old FILES.BBS is then whole and the listing still changed.
int write_files_bbs(EditorSession& session, Area& area);

}  // namespace tk
