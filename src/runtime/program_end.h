// The end of the run, found where no caller can be told: a lost carrier noticed inside a key
// read, a failure of the files database deep in a command or in the exit routine's re-index.
// The code below throws ProgramEnd; only main catches it and hands its code to program_exit,
// so that the exit routine, its messages and its steps are the same wherever the end began.
// Nothing on the way up commits data: the objects unwound only give back what they hold.
#pragma once

#include "runtime/exit_codes.h"

namespace tk {

struct ProgramEnd {
    int code;
};

[[noreturn]] inline void end_run(int code) {
    throw ProgramEnd{code};
}

}  // namespace tk
