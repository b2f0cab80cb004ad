// Fake display slots that record what is printed, with the rows and columns it lands on.
#pragma once
#include <string>
#include <vector>

#include "term/display.h"

namespace tk::test {

struct DisplayEvent {
    enum Kind { print, move, clear_eol, key } kind;
    int row = 0;
    int col = 0;
    std::string text;  // for text events
};

class RecordingDisplay {
  public:
    RecordingDisplay();
    ~RecordingDisplay();

    // Everything printed since the start (or the last clear()), in one string.
    std::string printed() const;
    // Rows cleared through move_clear_eol, in order.
    std::vector<int> cleared_rows() const;
    const std::vector<DisplayEvent>& events() const { return events_; }
    void clear() { events_.clear(); }

    std::vector<int> keys;  // get_key returns these in turn, then Enter
    int key_polls = 0;

  private:
    static RecordingDisplay* current_;
    DisplayDriver saved_driver_;
    ScreenState saved_screen_;
    std::vector<DisplayEvent> events_;
};

}  // namespace tk::test
