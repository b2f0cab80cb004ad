// The E command: retyping the current line's description in place.
#pragma once

namespace tk {

void edit_description();

}  // namespace tk
