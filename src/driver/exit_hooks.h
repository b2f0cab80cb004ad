// The steps of the exit routine that belong to subsystems set up later in a run (the files
// database, the FOSSIL link, the B-tree engine). Each subsystem sets its hook when it
// starts to be used; an empty hook is a step with nothing to do.
#pragma once

namespace tk {

struct ExitHooks {
    // Re-indexes the files database when it is in use and areas are held (not called for
    // code -1).
    void (*reindex_held_areas)() = nullptr;
    // Purges and releases the FOSSIL link when running remote, watchdog off.
    void (*release_fossil)() = nullptr;
    // Raises DTR again when -d was given.
    void (*raise_dtr)() = nullptr;
    // Shuts the B-tree engine down.
    void (*cbexit)() = nullptr;
};

ExitHooks& exit_hooks();

}  // namespace tk
