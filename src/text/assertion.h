// Precondition checks. A violated one writes "Assertion failed: <condition>, file <module>,
// line <n>" to standard error and ends the program with exit code 3.
#pragma once

namespace tk {

[[noreturn]] void assertion_failed(const char* condition, const char* module, int line);

}  // namespace tk

#define TK_ASSERT(cond, module) \
    ((cond) ? static_cast<void>(0) : ::tk::assertion_failed(#cond, module, __LINE__))
