/*
 * Holds the run's single shared state, built on first use.
 */
#include "runtime/run_state.h"

namespace tk {

RunState& run_state() {
    static RunState state;
    return state;
}

}  // namespace tk
