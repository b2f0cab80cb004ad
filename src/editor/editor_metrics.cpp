/*
 * Derives the editor's layout from the screen size and the length of the date format.
 */
#include "editor/editor_metrics.h"

namespace tk {
namespace {

std::string field_format(int width) {
    std::string w = std::to_string(width);
    return "%-" + w + "." + w + "s";
}

}  // namespace

EditorMetrics compute_screen_metrics(RunState& rs, int last_row, int last_col,
                                     std::string_view date_format) {
    const int date_len = static_cast<int>(date_format.size());
    EditorMetrics m;
    // With last row 24 the page is 13: 14 window lines on rows 2 to 15, leaving room for help and
    // questions.
    m.page = last_row - 11;
    rs.prompt_row = last_row - 1;
    m.description_column = 24 + date_len;
    m.description_width = last_col - date_len - 23;
    m.description_format = field_format(m.description_width);
    m.full_line_format = field_format(last_col);
    return m;
}

}  // namespace tk
