#include "test_support/config_state.h"

#include "areas/area.h"
#include "database/sysfile.h"
#include "driver/run_state.h"
#include "host/keyboard.h"
#include "text/diagnostics.h"

namespace tk::test {

namespace {
std::string& captured() {
    static std::string text;
    return text;
}
}  // namespace

void reset_config_state() {
    settings() = Settings{};
    run_state() = RunState{};
    screen() = ScreenState{};
    diagnostics().log_file_named = false;
    release_areas();
    close_sysfile();
    host::clear_injected_keys();
}

CapturedDisplay::CapturedDisplay() : saved_(display()) {
    captured().clear();
    display().put_string = [](const char* t) { captured() += t; };
    display().put_char = [](int c) { captured() += static_cast<char>(c); };
    display().get_key = [] { return 13; };
    display().key_ready = [] { return 0; };
    display().move_to = [](int, int) {};
    display().move_clear_eol = [](int, int) {};
    display().clear_screen = [] {};
}

CapturedDisplay::~CapturedDisplay() {
    display() = saved_;
}

const std::string& CapturedDisplay::text() const {
    return captured();
}

std::string CapturedDisplay::take() {
    std::string t = captured();
    captured().clear();
    return t;
}

ParseResult parse_control(const std::string& text, int section_counter) {
    ParseResult r;
    r.version_given =
        parse_control_text(text, r.settings, section_counter,
                           [&r](std::string_view line) { r.complaints.emplace_back(line); });
    return r;
}

}  // namespace tk::test
