// What one run of the editor works on, made by the editor's run and passed to every command,
// the command loop and the screen functions: the area being edited and the editor's window
// on it, the listing, where things go on the screen, and how listings of the files
// database are loaded and saved.
#pragma once

#include "editor/editor_metrics.h"
#include "editor/editor_state.h"
#include "editor/listing.h"

namespace tk {

struct Area;
struct ListingLine;
struct EditorSession;

// How the listings of the files database are loaded and saved (set when the files database
// is in use): 1 on success, 0 when the area cannot be edited or saved. `add_line` appends one
// line to another area (the destination of a copy or move).
struct DatabaseListings {
    int (*load)(EditorSession& session, Area& area) = nullptr;
    int (*save)(EditorSession& session, Area& area) = nullptr;
    int (*add_line)(Area& area, const ListingLine& line) = nullptr;
};

struct EditorSession {
    EditorState editor;
    Listing listing;
    EditorMetrics metrics;
    DatabaseListings database;
};

}  // namespace tk
