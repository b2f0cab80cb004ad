// Alt-M with the files database: descriptions taken from the area's FILES.BBS for the file
// entries of the listing that have none, and for orphans (which are adopted with them).
#pragma once

namespace tk {

struct EditorSession;

void merge_descriptions(EditorSession& session);

}  // namespace tk
