// Helpers for the configuration and area tests: a clean program state, and the complaints
// a control-file parse reported.
#pragma once
#include <string>
#include <vector>

#include "config/control_parser.h"
#include "config/settings.h"

namespace tk::test {

// Settings, run state and area table back to their start-up values.
void reset_config_state();

struct ParseResult {
    Settings settings;
    std::vector<std::string> complaints;  // each complaint: the line, then the message
    bool version_given = false;
};

// Parses control-file text (LF or CR LF line ends) into fresh Settings.
ParseResult parse_control(const std::string& text, int section_counter = 1);

}  // namespace tk::test
