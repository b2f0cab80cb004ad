#include "test_support/config_state.h"

#include "areas/area.h"
#include "driver/run_state.h"
#include "term/display.h"

namespace tk::test {

void reset_config_state() {
    settings() = Settings{};
    run_state() = RunState{};
    screen() = ScreenState{};
    release_areas();
}

ParseResult parse_control(const std::string& text, int section_counter) {
    ParseResult r;
    r.version_given =
        parse_control_text(text, r.settings, section_counter,
                           [&r](std::string_view line) { r.complaints.emplace_back(line); });
    return r;
}

}  // namespace tk::test
