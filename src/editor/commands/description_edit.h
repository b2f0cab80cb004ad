// The E command: retyping the current line's description in place.
#pragma once

namespace tk {

struct EditorSession;

void edit_description(EditorSession& session);

}  // namespace tk
