#include "editor/editor_run.h"

#include "areas/area.h"
#include "areas/area_readers.h"
#include "config/settings.h"
#include "editor/area_picker.h"
#include "editor/command_loop.h"
#include "editor/editor_metrics.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "editor/listing/database_listing.h"
#include "editor/listing/files_bbs_io.h"
#include "editor/listing/listing.h"
#include "host/files/folder_lock.h"
#include "host/files/folder_names.h"
#include "host/files/paths.h"
#include "runtime/exit_codes.h"
#include "runtime/program_exit.h"
#include "runtime/run_state.h"
#include "term/diagnostics.h"
#include "term/display.h"

namespace tk {

namespace {

// One editor per FILES.BBS folder: the folder of the area's FILES.BBS stays locked from the
// area's load until another area is loaded (or the run ends). A second run waits for it,
// then ends with -1 before it has read or written the listing.
void lock_files_bbs_folder(EditorSession& session, const Area& area) {
    std::string& locked = session.locked_folder;
    if (!locked.empty()) host::unlock_folder(locked);
    locked.clear();
    const host::PathParts parts = host::split_path(area.files_bbs);
    std::string folder(parts.dir.empty() ? std::string_view(area.directory) : parts.dir);
    if (folder.empty()) return;
    const host::FolderLock got = host::lock_folder(folder, host::folder_lock_wait_ms(), [&] {
        message_line(("waiting for another run editing " + area.files_bbs).c_str());
    });
    if (got == host::FolderLock::busy) {
        message_line((area.files_bbs + " still in use: nothing changed").c_str());
        program_exit(EXIT_DATABASE_FATAL);
    }
    if (got == host::FolderLock::taken) locked = folder;
}

}  // namespace

bool load_area(EditorSession& session, int number) {
    Area* area = find_area(number);
    if (!area) return false;
    session.listing.clear();
    session.listing.set_line_defaults(static_cast<std::int16_t>(area->number), area->privilege,
                                      area->locks);
    EditorState& ed = session.editor;
    ed = EditorState{.area = area, .copy_move_help = ed.copy_move_help, .files_bbs_seen = {}};
    run_state().current_area = static_cast<std::int16_t>(area->number);
    // A failed check has been shown, and the area's flags say what is missing.
    if (!area->has(AREA_CHECKED)) (void)check_area(*area);
    // Copies into this folder that a killed run left half-made (the check read the folder).
    if (!area->directory.empty())
        if (const auto folder = host::host_path(area->directory))
            host::remove_leftovers_in(*folder);
    // The database holds the area's entries whether or not its directory is there.
    if (files_database_in_use())
        return session.database.load && session.database.load(session, *area);
    if (!area->has(AREA_DIR_EXISTS)) return false;  // nothing there to edit
    lock_files_bbs_folder(session, *area);
    return read_files_bbs(session, *area) == 1;
}

EditorSession new_editor_session() {
    EditorSession session;
    session.metrics = compute_screen_metrics(run_state(), screen().last_row, screen().last_col,
                                             settings().date_format);
    if (files_database_in_use()) session.database = files_database_listings();
    return session;
}

int run_editor() {
    EditorSession session = new_editor_session();
    const int fixed = run_state().current_area;
    if (fixed == -1) {
        for (;;) {
            const int number = pick_area(session);
            if (number == -1) break;
            if (find_area(number) && load_area(session, number)) edit_area(session);
        }
        return EXIT_NORMAL;
    }
    const Area* area = find_area(fixed);
    if (!area) return EXIT_AREA_NOT_FOUND;
    // A caller's record or -a never opens an area the picker would not show.
    if (!may_see_area(*area)) program_exit(EXIT_NO_PERMITTED_AREA);
    if (area->has(AREA_DIR_EXISTS) || files_database_in_use()) {
        display().clear_screen();
        if (load_area(session, fixed)) edit_area(session);
    }
    return EXIT_NORMAL;
}

}  // namespace tk
