// The slot routines of the remote link. The FOSSIL layer fills this table; while its slots
// are empty a run asked to be remote is served by the local routines.
#pragma once

namespace tk {

struct RemoteRoutines {
    void (*put_string)(const char* text) = nullptr;
    void (*put_char)(int ch) = nullptr;
    int (*get_key)() = nullptr;
    int (*key_ready)() = nullptr;
    // Sends the bytes to the caller only (nothing echoed locally) and waits until sent.
    void (*send_string)(const char* text) = nullptr;
    void (*watchdog)(bool on) = nullptr;

    [[nodiscard]] bool installed() const { return put_string && put_char && get_key && key_ready; }
};

RemoteRoutines& remote_routines();

}  // namespace tk
