/*
 * Stamps the current entry's file with the clock's time, then reads the stamp back into the line
 * and redraws it. A failure at either file step shows the system's error text and leaves the line
 * as it was.
 */
#include "editor/set_date.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "editor/editor_screen.h"
#include "editor/editor_state.h"
#include "editor/file_paths.h"
#include "editor/listing.h"
#include "host/clock.h"
#include "host/dos_time.h"
#include "term/diagnostics.h"

namespace tk {

void set_date_now() {
    EditorState& ed = editor();
    if (!has_current_line()) return;
    ListingLine& line = listing().line_at(ed.current);
    if (!line.is_file() || line.has(LINE_MISSING)) return;
    const std::string path = line_file_path(line, *ed.area);
    const bool reachable = !path.empty() && caller_may_reach(path);
    // The shared error branch reads errno, so a refusal sets it by hand; the || below then skips
    // the stamping call, which could overwrite it.
    if (!reachable) errno = path.empty() ? EINVAL : EACCES;
    if (!reachable || !host::set_file_stamp(path, host::to_dos(host::now()))) {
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
    show_line(ed.current, ed.row);
    if (files_database_in_use()) listing().mark_changed();
}

}  // namespace tk
