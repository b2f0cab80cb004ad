// A display that nobody looks at: the PC screen is kept in memory (80 by 25) and every key
// comes from `read_key`. For runs of the program's routines without a terminal, such as
// benchmarks and fuzzing. The first call sets it up; later calls keep it as it is.
#pragma once

namespace tk {

void use_headless_display(int (*read_key)());

}  // namespace tk
