/*
 * Stamps an archive file with the date and time of its newest member and copies that stamp to the
 * listing line. The first byte picks a format walker, which reads through a ByteSource and hands
 * each member to a visitor that keeps the latest stamp. The disk is changed first, and the listing
 * follows only if that worked.
 */
#include "editor/archive_date.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "areas/area.h"
#include "editor/archive_walkers.h"
#include "editor/editor_screen.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "editor/listing/file_paths.h"
#include "editor/listing/listing.h"
#include "host/files/dos_case.h"
#include "host/files/raw_file.h"
#include "term/diagnostics.h"

namespace tk {

namespace {

// The ARC method numbers the date scan takes for entries.
constexpr int ARC_HIGHEST_METHOD = 10;

// Keeps the latest stamp seen. Packed DOS dates order correctly as plain numbers, and the time
// decides only between equal dates: date 0x5A21 with time 0x0100 beats date 0x5A20 with time
// 0xB000. The first member is taken whatever its stamp, even 0.
class NewestMember : public MemberVisitor {
  public:
    bool member(const ArchiveMember& m) override {
        if (!m.is_member) return true;
        if (!found || m.date > newest.date || (m.date == newest.date && m.time > newest.time)) {
            newest.date = m.date;
            newest.time = m.time;
        }
        found = true;
        // True asks the walker to go on; the newest member may be the last one.
        return true;
    }
    bool found = false;
    host::DosStamp newest;
};

}  // namespace

// The walkers' own results are not looked at: finding a member is what counts. An LHARC archive
// cut off after two good headers therefore still gives the newer of those two. The output is
// written only when the result is true.
bool newest_member_stamp(const ByteSource& src, host::DosStamp& newest) {
    const std::string first = src.read_at(0, 1);
    if (first.empty()) return false;
    NewestMember scan;
    switch (host::upper_key(static_cast<unsigned char>(first[0]))) {
        case 0x1A:
            walk_arc(src, ARC_HIGHEST_METHOD, scan);
            break;
        case 'P':
            walk_zip(src, scan);
            break;
        case 'Z':
            walk_zoo(src, scan);
            break;
        case '`':
            walk_arj(src, scan);
            break;
        // LHARC has no fixed first byte, since a member's header starts with its size, so it can
        // only be the fallback; walk_lharc checks the method field itself.
        default:
            walk_lharc(src, scan);
    }
    if (!scan.found) return false;
    newest = scan.newest;
    return true;
}

void archive_date(EditorSession& session) {
    if (!has_current_line(session)) return;
    ListingLine& line = session.listing.line_at(session.editor.current);
    if (!line.is_file() || line.has(LINE_MISSING)) return;
    const std::string path = line_file_path(line, *session.editor.area);
    if (path.empty()) return;
    const int handle = host::raw_open(path.c_str(), host::RAW_READ);
    if (handle < 0) return;
    // Asked of the open handle, so the answer concerns the very file that is read and stamped
    // below.
    if (!caller_may_reach_open(handle)) {
        host::raw_close(handle);
        return;
    }
    host::DosStamp newest;
    if (newest_member_stamp(FileSource(handle), newest)) {
        // The line changes only after the file has, so a failed call leaves the listing with its
        // old date.
        if (host::raw_set_datetime(handle, newest.date, newest.time) == 0) {
            line.file_date = newest.date;
            line.file_time = newest.time;
            // The files database keeps the dates: the listing must be saved to keep this one.
            if (files_database_in_use()) session.listing.mark_changed();
        } else {
            error_line("utime failed", std::strerror(errno), 0);
        }
    }
    // FileSource only borrows the handle, so it is closed here, after the last use for reading and
    // stamping.
    host::raw_close(handle);
    show_line(session, session.editor.current, session.editor.row);
}

}  // namespace tk
