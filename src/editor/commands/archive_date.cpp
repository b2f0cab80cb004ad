#include "editor/commands/archive_date.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "areas/area.h"
#include "editor/editor_screen.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "editor/listing/file_paths.h"
#include "editor/listing/listing.h"
#include "host/files/dos_case.h"
#include "host/files/raw_file.h"
#include "term/diagnostics.h"

namespace tk {

void archive_date(EditorSession& session) {
    if (!has_current_line(session)) return;
    ListingLine& line = session.listing.line_at(session.editor.current);
    if (!line.is_file() || line.has(LINE_MISSING)) return;
    const std::string path = line_file_path(line, *session.editor.area);
    if (path.empty()) return;
    const int handle = host::raw_open(path.c_str(), host::RAW_READ);
    if (handle < 0) return;
    if (!caller_may_reach_open(handle)) {
        // Nothing was done with it.
        (void)host::raw_close(handle);
        return;
    }
    host::DosStamp newest;
    const FileSource src(handle);
    if (newest_member_stamp(src, newest)) {
        if (host::raw_set_datetime(handle, newest.date, newest.time)) {
            line.file_date = newest.date;
            line.file_time = newest.time;
            // The files database keeps the dates: the listing must be saved to keep this one.
            if (files_database_in_use()) session.listing.mark_changed();
        } else {
            error_line("utime failed", std::strerror(errno), 0);
        }
    } else if (src.failed()) {
        error_line("Cannot read archive", std::strerror(errno), 0);
    }
    // Opened for reading and its time stamp, both checked already.
    (void)host::raw_close(handle);
    show_line(session, session.editor.current, session.editor.row);
}

}  // namespace tk
