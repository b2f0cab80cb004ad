// The state of the run's FOSSIL link, shared by the FOSSIL functions, the slot routines
// and the start-up and exit steps.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "host/link/link.h"
#include "host/screen/pc_screen.h"
#include "term/fossil.h"

namespace tk {

struct FossilState {
    std::unique_ptr<host::Link> link;
    LocalSide local;
    // The screen the local routines write to once standard output is the caller.
    std::unique_ptr<host::PcScreen> detached_screen;
    // Bytes taken from the caller that do not make a whole key yet (a cursor-key sequence
    // under way), or that came after a key's bytes. They count as waiting input.
    std::string caller_bytes;
    std::uint16_t mode_flags = 0;  // the command line's, as start-up saw them
    bool remote = false;           // opened for a remote caller, not only for -d
    bool ending = false;           // the run is ending for a lost carrier
};

FossilState& fossil_state();

// Ends the run with exit code 3, once: the exit routine's own output to the caller finds
// the carrier gone too and must not end it again.
void lost_carrier();
// Waits until the driver's output buffer is empty (a lost carrier ends the run here).
void wait_for_output();

}  // namespace tk
