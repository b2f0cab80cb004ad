// Fake display slots that record what is printed, with the rows, columns and attributes it
// lands on. The screen state is saved and restored around the recording; it starts as a
// colour BIOS screen of 25 rows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "term/display.h"

namespace tk::test {

struct DisplayEvent {
    enum Kind { print, move, clear_eol, key } kind;
    int row = 0;
    int col = 0;
    std::string text;       // for print events
    std::uint8_t attr = 0;  // the screen's attribute when it was printed
};

class RecordingDisplay {
  public:
    RecordingDisplay();
    ~RecordingDisplay();

    // Everything printed since the start (or the last clear()), in one string.
    std::string printed() const;
    // The same, with "<XX>" (hexadecimal) before each run of printable characters of
    // attribute XX (control characters such as bell and tab carry no attribute).
    std::string printed_with_attributes() const;
    // Rows cleared through move_clear_eol, in order.
    std::vector<int> cleared_rows() const;
    const std::vector<DisplayEvent>& events() const { return events_; }
    void clear() { events_.clear(); }

    std::vector<int> keys;  // get_key returns these in turn, then Enter
    int key_polls = 0;

  private:
    void record(DisplayEvent::Kind kind, std::string text);

    static RecordingDisplay* current_;
    DisplayDriver saved_driver_;
    ScreenState saved_screen_;
    std::vector<DisplayEvent> events_;
};

}  // namespace tk::test
