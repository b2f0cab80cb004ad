// The B command: the file of the current entry gets the current date and time.
#pragma once

namespace tk {

struct EditorSession;

void set_date_now(EditorSession& session);  // B

}  // namespace tk
