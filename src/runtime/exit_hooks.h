// The exit routine's registry. The routine keeps the order of its steps and their rules;
// what a step does belongs to a subsystem, which registers it when it starts to be used. An
// empty hook is a step with nothing to do.
#pragma once

namespace tk {

struct ExitHooks {
    void (*cursor_on)() = nullptr;
    // Re-indexes the files database when it is in use and areas are held (not called for
    // code -1).
    void (*reindex_held_areas)() = nullptr;
    // Sends one text through the message line: the caller, the log file or the screen.
    void (*report_line)(const char* text) = nullptr;
    // Writes again, below the screen picture, the messages the screen showed after the last
    // key was read (the picture that held them went with the alternate screen).
    void (*replay_unseen_messages)() = nullptr;
    // Purges and releases the FOSSIL link when running remote, watchdog off.
    void (*release_fossil)() = nullptr;
    // Puts back the screen's line count of start when a line mode was applied (not called
    // in list mode).
    void (*restore_line_count)() = nullptr;
    // Raises DTR again when -d was given.
    void (*raise_dtr)() = nullptr;
    // Shuts the B-tree engine down.
    void (*cbexit)() = nullptr;
    // The standard-error text of an exit code, or null for none.
    const char* (*exit_text)(int code) = nullptr;
};

ExitHooks& exit_hooks();

}  // namespace tk
