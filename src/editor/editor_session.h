// What one run of the editor works on, made by the editor's run and passed to every command,
// the command loop and the screen functions: the area being edited and the editor's window
// on it, the listing, where things go on the screen, and how listings of the files
// database are loaded and saved.
#pragma once
#include <string>

#include "editor/editor_metrics.h"
#include "editor/editor_state.h"
#include "editor/listing/listing.h"

namespace tk {

struct Area;
struct ListingLine;
struct EditorSession;

// What became of a stored record asked to name a new place of its file.
enum class RecordPath {
    changed,   // the record names it now (the area's HOLD file is written)
    failed,    // reported; the record is as it was
    no_record  // no stored record names the file (a line not saved yet)
};

// How the listings of the files database are loaded and saved (set when the files database
// is in use): false when the area cannot be edited or saved. `add_line` appends one line to
// another area (the destination of a copy or move); false when it could not.
struct DatabaseListings {
    bool (*load)(EditorSession& session, Area& area) = nullptr;
    bool (*save)(EditorSession& session, Area& area) = nullptr;
    bool (*add_line)(Area& area, const ListingLine& line) = nullptr;
    // The stored record of `line` takes the alternate path `new_path` at once.
    RecordPath (*change_path)(const Area& area, const ListingLine& line,
                              const std::string& new_path) = nullptr;
};

struct EditorSession {
    EditorState editor;
    Listing listing;
    EditorMetrics metrics;
    DatabaseListings database;
    // The folder of the area's FILES.BBS that this run holds locked (empty: none), from the
    // area's load until another area is loaded.
    std::string locked_folder;
};

}  // namespace tk
