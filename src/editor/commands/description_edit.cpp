#include "editor/commands/description_edit.h"

#include "config/settings.h"
#include "editor/commands/line_commands.h"
#include "editor/editor_metrics.h"
#include "editor/editor_screen.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "editor/listing/listing.h"
#include "runtime/run_state.h"
#include "term/line_editor.h"

namespace tk {

namespace {

void end_edit(EditorSession& session) {
    session.editor.mode &= ~(MODE_EDIT | MODE_INSERT);
    show_status(session);
}

}  // namespace

void edit_description(EditorSession& session) {
    if (!has_current_line(session)) return;
    EditorState& ed = session.editor;
    ListingLine& line = session.listing.line_at(ed.current);
    ed.mode |= MODE_EDIT;
    show_status(session);
    if (line.has(LINE_ORPHAN | LINE_MATCH)) {
        if (line.has(LINE_ORPHAN) && !settings().has(RIGHT_ADOPT)) return end_edit(session);
        toggle_line(session, line);
    }
    std::string text(line.description.view().substr(0, DESCRIPTION_MAX));
    TextField field;
    field.row = ed.row + 1;
    field.col = line.is_comment() ? 1 : session.metrics.description_column;
    field.attr = settings().edit_line.attr();
    field.on_insert_toggle = [&session](bool insert) {
        session.editor.mode =
            insert ? session.editor.mode | MODE_INSERT : session.editor.mode & ~MODE_INSERT;
        show_status(session);
    };
    edit_text(text, DESCRIPTION_MAX, field);
    line.description = std::move(text);
    show_line(session, ed.current, ed.row);
    session.listing.mark_changed();
    end_edit(session);
}

}  // namespace tk
