#include "text/assertion.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/exit_codes.h"

namespace tk {

void assertion_failed(const char* condition, const char* module, int line) {
    std::fflush(stdout);
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", condition, module, line);
    std::fflush(stderr);
    // Not through program_exit: its standard-error text for code 3 would claim a lost carrier.
    std::exit(EXIT_ASSERTION);
}

}  // namespace tk
