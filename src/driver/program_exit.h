// The one exit routine every end of the program goes through.
#pragma once

namespace tk {

[[noreturn]] void program_exit(int code);

}  // namespace tk
