// Helpers for the configuration and area tests: a clean program state, a display whose
// output is kept, and the complaints a control-file parse reported.
#pragma once
#include <string>
#include <vector>

#include "config/control_parser.h"
#include "config/settings.h"
#include "term/display.h"

namespace tk::test {

// A new start within a test: what the configuration load fills back to its start values
// (see reset_run_configuration); the display stays.
void reset_config_state();

// Installs display routines that keep what is printed (keys read give Enter); the old
// routines come back when it goes out of scope.
class CapturedDisplay {
  public:
    CapturedDisplay();
    ~CapturedDisplay();
    CapturedDisplay(const CapturedDisplay&) = delete;
    CapturedDisplay& operator=(const CapturedDisplay&) = delete;
    // Everything printed so far; take() also forgets it.
    const std::string& text() const;
    std::string take();

  private:
    DisplayDriver saved_;
};

struct ParseResult {
    Settings settings;
    std::vector<std::string> complaints;  // each complaint: the line, then the message
    bool version_given = false;
};

// Parses control-file text (LF or CR LF line ends) into fresh Settings.
ParseResult parse_control(const std::string& text, int section_counter = 1);

}  // namespace tk::test
