/*
 * Lets the user retype the current line's description on its own screen row. The edit mode is set
 * first and taken back by end_edit, on a refusal as on completion, so the status row follows.
 */
#include "editor/description_edit.h"

#include "config/settings.h"
#include "editor/editor_metrics.h"
#include "editor/editor_screen.h"
#include "editor/editor_state.h"
#include "editor/line_commands.h"
#include "editor/listing.h"
#include "runtime/run_state.h"
#include "term/line_editor.h"

namespace tk {

namespace {

void end_edit() {
    editor().mode &= ~(MODE_EDIT | MODE_INSERT);
    show_status();
}

}  // namespace

void edit_description() {
    if (!has_current_line()) return;
    EditorState& ed = editor();
    ListingLine& line = listing().line_at(ed.current);
    ed.mode |= MODE_EDIT;
    show_status();
    // An orphan needs RIGHT_ADOPT. Toggling comes before the copy below, so the field starts from
    // the description it leaves.
    if (line.has(LINE_ORPHAN | LINE_MATCH)) {
        if (line.has(LINE_ORPHAN) && !settings().has(RIGHT_ADOPT)) return end_edit();
        toggle_line(line);
    }
    std::string text = line.description.substr(0, DESCRIPTION_MAX);
    TextField field;
    field.row = ed.row + 1;
    field.col = line.is_comment() ? 1 : editor_metrics().description_column;
    field.attr = settings().edit_line.attr();
    field.on_insert_toggle = [](bool insert) {
        editor().mode = insert ? editor().mode | MODE_INSERT : editor().mode & ~MODE_INSERT;
        show_status();
    };
    edit_text(text, DESCRIPTION_MAX, field);
    line.description = std::move(text);
    show_line(ed.current, ed.row);
    listing().mark_changed();
    end_edit();
}

}  // namespace tk
