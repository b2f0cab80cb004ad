#include "editor/command_loop.h"
#include "editor/commands/merge_descriptions.h"

#include <optional>

#include "areas/area.h"
#include "editor/commands/archive_date.h"
#include "editor/commands/archive_view.h"
#include "editor/commands/copy_move.h"
#include "editor/commands/description_edit.h"
#include "editor/commands/dos_shell.h"
#include "editor/commands/extra_params.h"
#include "editor/commands/find_text.h"
#include "editor/commands/info_screen.h"
#include "editor/commands/line_commands.h"
#include "editor/commands/raw_directory.h"
#include "editor/commands/rename_entry.h"
#include "editor/commands/set_date.h"
#include "editor/commands/sort_lines.h"
#include "editor/commands/text_view.h"
#include "editor/dialogs.h"
#include "editor/editor_screen.h"
#include "editor/editor_state.h"
#include "editor/listing/files_bbs_io.h"
#include "editor/listing/listing.h"
#include "host/files/dos_case.h"
#include "host/files/folder_cache.h"
#include "host/screen/keyboard.h"
#include "runtime/run_state.h"
#include "term/display.h"
#include "text/message_numbers.h"

namespace tk {

namespace {

using host::KEY_ESC;
constexpr int CTRL_B = 2, CTRL_C = 3, CTRL_E = 5, CTRL_K = 11, CTRL_R = 18, CTRL_W = 23,
              CTRL_X = 24, CTRL_Z = 26;

enum class After { stay, leave };

// Leaving the area. A listing that holds what is on disk (saved, or never changed) is
// given back when the next area is loaded, which clears it first, or when the session
// ends: freeing it line by line now would hold up the return to the picker. One whose
// changes were thrown away goes now.
void release_listing(EditorSession& session) {
    if (session.listing.changed()) session.listing.clear();
}

After save_and_leave(EditorSession& session) {
    if (!save_area(session)) return After::stay;  // nothing is lost: the listing stays as it is
    release_listing(session);
    return After::leave;
}

After leave_without_saving(EditorSession& session) {
    if (!session.listing.changed()) {
        release_listing(session);
        return After::leave;
    }
    const int answer = ask(MSG_CHANGES_QUIT_OR_SAVE, 'c', run_state().prompt_row, 62, 1);
    if (answer == -1) {
        release_listing(session);
        return After::leave;
    }
    if (answer == 'S') return save_and_leave(session);
    display().move_clear_eol(run_state().prompt_row, 0);
    return After::stay;
}

After find_and_redraw(EditorSession& session) {
    find_text(session);
    show_help(session);
    return After::stay;
}

After info(EditorSession& session) {
    show_info();
    if (fit_screen_to_window(session))
        recentre(session);
    else
        show_window(session, session.editor.top, session.editor.bottom);
    show_help(session);
    return After::stay;
}

template <void (*command)(EditorSession&)>
After run(EditorSession& session) {
    command(session);
    return After::stay;
}

void kill_asking(EditorSession& session) {
    kill_tagged(session, true);
}
void kill_at_once(EditorSession& session) {
    kill_tagged(session, false);
}
// Alt-M works on listings of the files database only.
void merge_from_files_bbs(EditorSession& session) {
    if (files_database_in_use()) merge_descriptions(session);
}

struct Command {
    int key;
    After (*action)(EditorSession& session);
};

// Letters stand here in lower case because edit_area folds the key before the lookup; an upper
// case entry would never match. The first match wins, so a key listed twice would only reach its
// first action. The navigation keys are repeated in the copy and move command's own key loop and
// must be kept the same there.
constexpr Command COMMANDS[] = {
    {'-', run<line_up>},
    {'8', run<line_up>},
    {'_', run<line_up>},
    {CTRL_E, run<line_up>},
    {host::KEY_UP, run<line_up>},
    {'+', run<line_down>},
    {'2', run<line_down>},
    {'=', run<line_down>},
    {CTRL_X, run<line_down>},
    {host::KEY_DOWN, run<line_down>},
    {'<', run<page_up>},
    {',', run<page_up>},
    {'9', run<page_up>},
    {CTRL_R, run<page_up>},
    {host::KEY_PGUP, run<page_up>},
    {'>', run<page_down>},
    {'.', run<page_down>},
    {'3', run<page_down>},
    {CTRL_C, run<page_down>},
    {host::KEY_PGDN, run<page_down>},
    {'7', run<go_top>},
    {CTRL_W, run<go_top>},
    {host::KEY_HOME, run<go_top>},
    {'1', run<go_bottom>},
    {CTRL_Z, run<go_bottom>},
    {host::KEY_END, run<go_bottom>},
    {'j', run<jump_to_line>},
    {'t', run<tag_line>},
    {'u', run<untag_all>},
    {'a', run<adopt_or_abandon>},
    {'g', run<grab_all>},
    {'d', run<delete_current>},
    {'k', run<kill_asking>},
    {CTRL_K, run<kill_at_once>},
    {'y', run<zap_line>},
    {'z', run<zap_file>},
    {'i', run<insert_line>},
    {'"', run<ditto>},
    {'e', run<edit_description>},
    {'?', info},
    {'b', run<set_date_now>},
    {CTRL_B, run<archive_date>},
    {'c', run<copy_command>},
    {'m', run<move_command>},
    {'f', find_and_redraw},
    {'s', run<sort_lines>},
    {'r', run<rename_entry>},
    {'w', run<raw_directory>},
    {'l', run<view_text>},
    {'v', run<view_archive_command>},
    {'x', run<extra_params>},
    {'!', run<dos_shell>},
    {host::KEY_ALT_M, run<merge_from_files_bbs>},
    {'q', save_and_leave},
    // A caller's cursor keys come decoded, as Up and Down: ESC here is the ESC key.
    {KEY_ESC, leave_without_saving},
};

After dispatch(EditorSession& session, int key) {
    // The shell hands the folders to the operator, who may change anything in them; every
    // other command sees its own changes to them without reading them again.
    std::optional<host::FolderCache::Command> one_command;
    if (key != '!') one_command.emplace(host::folder_cache());
    for (const Command& c : COMMANDS)
        if (c.key == key) return c.action(session);
    return After::stay;
}

}  // namespace

bool save_area(EditorSession& session) {
    if (files_database_in_use())
        return session.database.save && session.database.save(session, *session.editor.area);
    return write_files_bbs(session, *session.editor.area) == 1;
}

void edit_area(EditorSession& session) {
    show_help(session);
    session.editor.row = 1;
    for (;;) {
        int key = display().get_key();
        key = host::lower_key(key);
        if (dispatch(session, key) == After::leave) return;
        session.listing.line_at(session.editor.current);
        show_line_number(session);
    }
}

}  // namespace tk
