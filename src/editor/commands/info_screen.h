// The information screen of the editor's "?" command: the settings in force.
#pragma once

namespace tk {

// Shows the screen, waits for a key and clears the screen again (the caller redraws).
void show_info();

}  // namespace tk
