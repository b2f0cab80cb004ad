// The one exit routine every end of the program goes through.
#pragma once

#include "runtime/exit_codes.h"

namespace tk {

[[noreturn]] void program_exit(int code);

// Makes the exit sequence start from its first step again.
void reset_exit_steps();

}  // namespace tk
