// A screen with no output at all, for tests: feed keys, call the display routines, read
// the grid, the cursor and its shape.
#pragma once
#include "host/screen/grid_screen.h"

namespace tk::host {

class HeadlessScreen : public GridScreen {
  public:
    // `max_rows` is what the pretended adapter can show: below 43 it has no EGA/VGA and
    // 43-row mode is refused.
    explicit HeadlessScreen(int cols = 80, int rows = 25, int max_rows = 50)
        : GridScreen(cols, rows, max_rows) {}
};

}  // namespace tk::host
