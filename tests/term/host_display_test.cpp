// The display on the host layer's own headless screen, keyboard and console.
#include <gtest/gtest.h>

#include <string>

#include "host/screen/console.h"
#include "host/screen/headless_screen.h"
#include "host/screen/keyboard.h"
#include "term/display.h"

namespace tk {
namespace {

class HostDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = host::install_pc_screen(&pc_);
        host::console_capture(&console_);
        init_display();
    }
    // Undoes SetUp: pc_ and console_ are members of the fixture and die with it, so the host layer
    // must not go on using them.
    void TearDown() override {
        host::console_capture(nullptr);
        host::install_pc_screen(previous_);
    }

    host::HeadlessScreen pc_{80, 25, 50};
    host::PcScreen* previous_ = nullptr;
    std::string console_;
};

TEST_F(HostDisplay, BiosOutputAndKeysGoThroughTheHost) {
    EXPECT_TRUE(select_display(0, DISP_BIOS | DISP_COLOUR));
    // The colour codes take no columns, so "-Kel" begins in column 4 with its own attribute.
    screen_print("%sTarn%s-Kel", "\x16\x01\x1E", "\x16\x01\x0B");
    EXPECT_EQ(pc_.row_text(0).substr(0, 8), "Tarn-Kel");
    EXPECT_EQ(pc_.cell(0, 0).attr, 0x1E);
    EXPECT_EQ(pc_.cell(0, 4).attr, 0x0B);
    host::inject_key(host::KEY_UP);
    host::inject_key('H');
    // Up comes back as 0x100 plus 0x48; a plain H is 0x48 alone, so only the 0x100 bit tells them
    // apart.
    EXPECT_EQ(display().get_key(), 0x148);
    EXPECT_EQ(display().get_key(), 0x48);
}

TEST_F(HostDisplay, SwitchesTo43LinesAndBack) {
    // line_mode is a last row counted from 0, so 42 asks for 43 lines.
    screen().line_mode = 42;
    EXPECT_TRUE(select_display(0, DISP_DIRECT));
    EXPECT_EQ(screen().last_row, 42);
    EXPECT_EQ(pc_.rows(), 43);
    restore_line_mode();
    EXPECT_EQ(pc_.rows(), 25);
}

}  // namespace
}  // namespace tk
