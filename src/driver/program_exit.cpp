#include "driver/program_exit.h"

#include <cstdlib>

namespace tk {

void program_exit(int code) { std::exit(code & 0xFF); }

}  // namespace tk
