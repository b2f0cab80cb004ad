// Precondition checks of the list generator: a failed one writes
// "Assertion failed: <condition>, file <module>, line <n>" to standard error and ends the
// program with exit code 3.
#pragma once

namespace tk::listgen {

void check_precondition(bool ok, const char* condition, int line);

}  // namespace tk::listgen

#define TK_LIST_REQUIRE(cond) ::tk::listgen::check_precondition((cond), #cond, __LINE__)
