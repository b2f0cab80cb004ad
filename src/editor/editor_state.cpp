/*
 * Keeps the single editor state, built on the first call.
 */
#include "editor/editor_state.h"

namespace tk {

EditorState& editor() {
    static EditorState state;
    return state;
}

}  // namespace tk
