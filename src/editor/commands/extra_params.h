// The X command: the form of a file entry's extra parameters in the files database —
// privilege and locks needed to download it, uploader, upload date and time, download
// count and the alternate directory the file lies in (changing it moves the file).
#pragma once

namespace tk {

struct EditorSession;

// Runs the form on the current line when the files database is in use and the line is a
// file entry; the values go into the line when the form is left.
void extra_params(EditorSession& session);

}  // namespace tk
