// The F command: finds lines by a text in their names or descriptions, or by a file-name
// pattern matched against the area's directory, and steps through the matches forward and
// backward.
#pragma once

namespace tk {

struct EditorSession;

// Runs the search; the current line ends at the last match shown.
void find_text(EditorSession& session);

// Shows line `index` as the current line and asks what to do: 0 accept, 1 reverse,
// 2 continue.
int ask_match(EditorSession& session, int index);

}  // namespace tk
