// The steps of the exit routine that belong to subsystems set up during a run (the display,
// the files database, the FOSSIL link, the B-tree engine). Each subsystem sets its hook
// when it starts to be used; an empty hook is a step with nothing to do.
#pragma once

namespace tk {

struct ExitHooks {
    void (*cursor_on)() = nullptr;
    // Re-indexes the files database when it is in use and areas are held (not called for
    // code -1).
    void (*reindex_held_areas)() = nullptr;
    // Purges and releases the FOSSIL link when running remote, watchdog off.
    void (*release_fossil)() = nullptr;
    // Puts back the screen's line count of start when a line mode was applied (not called
    // in list mode).
    void (*restore_line_count)() = nullptr;
    // Raises DTR again when -d was given.
    void (*raise_dtr)() = nullptr;
    // Shuts the B-tree engine down.
    void (*cbexit)() = nullptr;
};

ExitHooks& exit_hooks();

}  // namespace tk
