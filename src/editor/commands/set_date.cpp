#include "editor/commands/set_date.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "editor/editor_screen.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "editor/listing/file_paths.h"
#include "editor/listing/listing.h"
#include "host/clock.h"
#include "host/dos_time.h"
#include "host/files/raw_file.h"
#include "term/diagnostics.h"

namespace tk {

void set_date_now(EditorSession& session) {
    EditorState& ed = session.editor;
    if (!has_current_line(session)) return;
    ListingLine& line = session.listing.line_at(ed.current);
    if (!line.is_file() || line.has(LINE_MISSING)) return;
    const std::string path = line_file_path(line, *ed.area);
    // Set through the file opened, so that the caller's reach is judged on what was opened.
    const int handle = path.empty() ? -1 : host::raw_open(path.c_str(), host::RAW_READ);
    if (path.empty()) errno = EINVAL;
    bool set = false;
    if (handle >= 0) {
        if (!caller_may_reach_open(handle))
            errno = EACCES;
        else
            set = host::set_open_file_stamp(handle, host::to_dos(host::now()));
        const int error = errno;
        // Opened for its time stamp only, whose result is kept in `set`.
        (void)host::raw_close(handle);
        errno = error;
    }
    if (!set) {
        error_line("utime failed", std::strerror(errno), 0);
        return;
    }
    host::DosStamp stamp;
    if (!host::file_stamp(path, stamp)) {
        error_line("file status failed", std::strerror(errno), 0);
        return;
    }
    line.file_date = stamp.date;
    line.file_time = stamp.time;  // a database record keeps both
    show_line(session, ed.current, ed.row);
    if (files_database_in_use()) session.listing.mark_changed();
}

}  // namespace tk
