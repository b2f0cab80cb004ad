// The E command: retyping the current line's description in place.
#pragma once
#include <cstddef>

namespace tk {

// The longest description the line editor takes.
constexpr std::size_t DESCRIPTION_MAX = 512;

struct EditorSession;

void edit_description(EditorSession& session);

}  // namespace tk
