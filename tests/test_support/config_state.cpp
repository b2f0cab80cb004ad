/*
 * Helpers that reset configuration state, divert display output into one string, and run the
 * control parser with its complaints collected.
 */
#include "test_support/config_state.h"

#include "test_support/program_state.h"

namespace tk::test {

namespace {
// One buffer serves the whole process: the installed routines capture nothing and reach it here,
// so creating a second CapturedDisplay clears the first one's text.
std::string& captured() {
    static std::string text;
    return text;
}
}  // namespace

void reset_config_state() {
    reset_run_configuration();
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
    // The parser reports through the callback while it runs; each line is copied into a string, so
    // the view need not outlive the callback.
    r.version_given =
        parse_control_text(text, r.settings, section_counter,
                           [&r](std::string_view line) { r.complaints.emplace_back(line); });
    return r;
}

}  // namespace tk::test
