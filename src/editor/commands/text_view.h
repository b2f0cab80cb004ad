// The L command: shows the text file of the current entry line by line, paged and
// interruptible with ^C.
#pragma once

namespace tk {

struct EditorSession;

// The character shown for a byte of the text: letters, digits, punctuation, space and tab
// as they are, anything else with bit 7 set.
int shown_character(unsigned char c);

void view_text(EditorSession& session);  // L

}  // namespace tk
