// Where the editor puts things on a screen of the final size: the listing window, the
// description column and the formats that pad or cut a text to its field.
#pragma once
#include <string>
#include <string_view>

#include "runtime/run_state.h"

namespace tk {

// The fewest screen rows the editor's layout fits in: a two-line window, the help lines,
// the question rows and the last row (and the information screen's rows).
constexpr int EDITOR_MIN_ROWS = 13;
constexpr int EDITOR_MIN_COLS = 80;  // the editor's layout is 80 columns wide

struct EditorMetrics {
    int page = 0;  // window lines - 1
    int description_column = 24;
    int description_width = 56;
    std::string description_format;  // "%-W.Ws"
    std::string full_line_format;    // "%-C.Cs" with C = last column
};

// The metrics for a screen whose last row and column are given, with the editor's date
// format (empty for no date column); the run state takes the prompt row.
EditorMetrics compute_screen_metrics(RunState& rs, int last_row, int last_col,
                                     std::string_view date_format);

}  // namespace tk
