// The editor's state for the run: what it takes from the configuration (colours, date
// format, options, the operator's rights), the editor mode of multi-key commands, and the
// window on the listing of the area being edited.
#pragma once
#include <cstdint>
#include <string>

namespace tk {

struct Area;

// Editor mode bits (0 while no multi-key command is under way).
constexpr std::uint8_t MODE_RENAME = 0x01, MODE_COPY = 0x02, MODE_MOVE = 0x04,
                       MODE_TO_AREA = 0x08, MODE_TAGGED = 0x10, MODE_FIND = 0x20,
                       MODE_INSERT = 0x40, MODE_EDIT = 0x80;

struct EditorRights {
    bool kill = false;
    bool adopt = false;
    bool abandon = false;
    bool area = false;
    bool rawdir = false;
};

struct EditorConfig {
    std::uint8_t select_attr = 0x1E;  // key letters, picker numbers
    std::uint8_t text_attr = 0x03;    // ordinary text
    std::uint8_t edit_attr = 0x34;    // text being edited
    std::uint8_t status_attr = 0x2F;  // the mode text of the status bar
    std::string date_format;          // empty: no date column
    bool backup = true;
    bool trim = false;
    bool database = false;            // the files database holds the listings
    std::uint8_t operator_privilege = 0;
    EditorRights rights;
};

struct EditorState {
    EditorConfig config;
    Area* area = nullptr;  // the area being edited
    std::uint8_t mode = 0;
    // The window: lines top ... bottom are shown; the current line is on window line `row`
    // (1-based). The current line is -1 while the listing is empty.
    int top = 0;
    int bottom = 0;
    int current = 0;
    int row = 1;
    // Draws the help lines of the copy and move command while it is under way.
    void (*copy_move_help)() = nullptr;
};

EditorState& editor();

}  // namespace tk
