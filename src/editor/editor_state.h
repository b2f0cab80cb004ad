// The editor's state for the run: the area being edited, the editor mode of multi-key
// commands, and the window on the listing. Colours, the date format, the options and the
// operator's rights come from the settings (config/settings.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "config/settings.h"
#include "host/files/folder_names.h"

namespace tk {

struct Area;
struct EditorSession;

// Editor mode bits (0 while no multi-key command is under way).
constexpr std::uint8_t MODE_RENAME = 0x01, MODE_COPY = 0x02, MODE_MOVE = 0x04, MODE_TO_AREA = 0x08,
                       MODE_TAGGED = 0x10, MODE_FIND = 0x20, MODE_INSERT = 0x40, MODE_EDIT = 0x80;

// What the editor last read from or wrote to the area's FILES.BBS, so that a save can tell
// whether another program changed the file meanwhile.
struct FilesBbsSeen {
    bool known = false;      // false: nothing to compare with (the listing came from elsewhere)
    std::size_t bytes = 0;   // how many bytes were read
    std::size_t hash = 0;    // of those bytes
    bool ends_in_lf = true;  // the last byte read was a line feed (or nothing was read)
    host::FileIdentity identity;
    // When the bytes were read (wall clock, nanoseconds; 0: they were not read from the
    // file, as after a save): a file whose times lay well before this and are still the
    // same need not be read again to be compared.
    long long read_at_ns = 0;
};

struct EditorState {
    Area* area = nullptr;  // the area being edited
    std::uint8_t mode = 0;
    // The window: lines top ... bottom are shown; the current line is on window line `row`
    // (1-based). The current line is -1 while the listing is empty.
    int top = 0;
    int bottom = 0;
    int current = 0;
    int row = 1;
    // Draws the help lines of the copy and move command while it is under way.
    void (*copy_move_help)(EditorSession& session) = nullptr;
    FilesBbsSeen files_bbs_seen;
    // How often a copy or move opened a destination FILES.BBS (for tests and benchmarks).
    long destination_opens = 0;
    // How often a save compared FILES.BBS by its times alone (for tests and benchmarks).
    long files_bbs_compared_by_times = 0;
};

// The listings are kept in the files database (BBS versions "1.20" and "1.70").
inline bool files_database_in_use() {
    return settings().bbs_kind == BBS_KIND_170;
}

}  // namespace tk
