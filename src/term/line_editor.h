// The one-line text editor used for descriptions, search texts and new file names: edits a
// text in place in a field that starts at a given row and column and scrolls sideways
// through texts longer than the field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tk {

struct TextField {
    int row = 0;
    int col = 0;
    std::uint8_t attr = 0x34;  // the field's colour: the caller's edit-line colour
    // Called after Ins switched between insert and overwrite, for the caller to show it
    // (the editor on its status bar).
    std::function<void(bool insert)> on_insert_toggle;
};

// Edits `text` (at most `max` characters) until Enter or ESC, which both keep the text.
// Trailing spaces, tabs and line feeds are removed at the end (the first character stays).
void edit_text(std::string& text, std::size_t max, const TextField& field);

}  // namespace tk
