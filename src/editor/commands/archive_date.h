// The ^B command: an archive takes the date and time of its newest member, on the disk
// and in its listing line (the scan is archive/dispatch.h's newest_member_stamp).
#pragma once
#include "archive/dispatch.h"

namespace tk {

struct EditorSession;

void archive_date(EditorSession& session);  // ^B

}  // namespace tk
