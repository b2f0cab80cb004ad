// The editor's command loop on a loaded listing: one command per key until the operator
// leaves the area with Q (save) or ESC (discard, asking first when there are changes).
#pragma once

#include "editor/editor_session.h"

namespace tk {

// Runs the loop; when it returns the listing has been released.
void edit_area(EditorSession& session);

// Writes the listing when it has changed: to the files database when that is in use,
// else to FILES.BBS. True when saved (or nothing to save), false when writing failed.
[[nodiscard]] bool save_area(EditorSession& session);

}  // namespace tk
