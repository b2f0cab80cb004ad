// A display on a headless 80 x 25 screen, with the routines chosen by local or remote flags.
#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "term/display.h"
#include "term/remote_routines.h"
#include "test_support/program_state.h"
#include "test_support/term_fake_devices.h"

namespace tk::test {

// Remote slot routines that collect what would go to the caller.
struct FakeRemote {
    static inline std::string sent;    // put_string and put_char
    static inline std::string avatar;  // send_string
    static inline int watchdog_calls = 0;

    static RemoteRoutines routines() {
        RemoteRoutines r;
        r.put_string = [](const char* text) { sent += text; };
        r.put_char = [](int ch) { sent += static_cast<char>(ch); };
        r.get_key = [] { return 0; };
        r.key_ready = [] { return 0; };
        r.send_string = [](const char* text) { avatar += text; };
        r.watchdog = [](bool) { ++watchdog_calls; };
        return r;
    }
    static void reset() {
        sent.clear();
        avatar.clear();
        watchdog_calls = 0;
    }
};

// Parameterised cases are named, and printed, by their `name` field.
template <class Case>
requires requires(Case c) {
    c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}
inline constexpr auto CASE_NAME = [](const auto& info) { return std::string(info.param.name); };

class DisplayTest : public ::testing::Test {
  protected:
    void SetUp() override { open(25, 80); }

    // A new start of the program on a screen of this size.
    void start(int rows, int cols, bool colour = true, bool ega = true) {
        reset_program_state();
        open(rows, cols, colour, ega);
    }

    // Selects local routines and forgets what the selection wrote to the console.
    void select_local(std::uint16_t local_flags) {
        EXPECT_TRUE(select_display(0, local_flags));
        FakeConsole::output.clear();
    }

    void select_remote(std::uint16_t mode_flags) {
        remote_routines() = FakeRemote::routines();
        EXPECT_TRUE(select_display(mode_flags | DISP_REMOTE, 0));
    }

    FakePcScreen pc;

  private:
    // The display on a new fake screen, keyboard, console and caller.
    void open(int rows, int cols, bool colour = true, bool ega = true) {
        pc = FakePcScreen(rows, cols, colour, ega);
        FakeConsole::reset();
        FakeRemote::reset();
        init_display(FakeConsole::devices(pc));
    }
};

}  // namespace tk::test
