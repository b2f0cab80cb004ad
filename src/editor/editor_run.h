// The editor's part of the program's run: loading an area's listing, and the area loop
// that picks areas and edits them (or edits the one area fixed at start-up).
#pragma once

#include "editor/editor_session.h"

namespace tk {

// Empties the listing and fills it with the area's lines (files database or FILES.BBS).
// True when the editor may run on it.
bool load_area(EditorSession& session, int number);

// A session on the screen and settings of now: the screen metrics (the run state takes the
// prompt row) and, while the files database is in use, its listings.
EditorSession new_editor_session();

// Runs the editor (start-up has computed the screen metrics): the area loop with the picker while
// no area is fixed, else the fixed area once. The exit code to end with: EXIT_NORMAL, or
// EXIT_AREA_NOT_FOUND when the fixed area does not exist.
int run_editor();

}  // namespace tk
