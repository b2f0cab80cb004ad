// The texts written to standard error for the exit codes 1 to 23 (messages 0x1400 + code).
#pragma once

namespace tk {

// The text for an exit code, or nullptr for codes outside 1..23.
const char* exit_message(int code);

}  // namespace tk
