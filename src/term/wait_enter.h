// The "Press ENTER to continue." wait on the last row.
#pragma once

namespace tk {

// Prints message 0xCE on the last row in the menu colours, waits for any key, clears the
// last row and leaves the printer's row as it was.
void wait_enter();

}  // namespace tk
