/*
 * Reports a precondition that does not hold and ends the program; one that holds returns at once.
 */
#include "listgen/list_assert.h"

#include <cstdio>

#include "driver/program_exit.h"

namespace tk::listgen {

void check_precondition(bool ok, const char* condition, int line) {
    if (ok) return;
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d", condition, "tk_list", line);
    std::fflush(stderr);
    program_exit(3);
}

}  // namespace tk::listgen
