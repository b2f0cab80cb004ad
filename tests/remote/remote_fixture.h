// A remote session in this process: the display on a headless local screen with a fake
// keyboard and console, the caller on the far end of a socket pair.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term/diagnostics.h"
#include "term/display.h"
#include "term/fossil.h"
#include "term/fossil_state.h"
#include "term/remote_routines.h"
#include "test_support/remote_peer.h"
#include "test_support/term_fake_devices.h"

namespace tk::test {

// Modem lines that answer with a set carrier and note every DTR change ('-' lowered,
// '+' raised), also into a descriptor so that a child process can report them.
class FakeModemLines : public host::ModemLines {
  public:
    FakeModemLines(bool carrier, std::string* calls, int report_fd = -1)
        : carrier_(carrier), calls_(calls), report_fd_(report_fd) {}
    bool carrier() override { return carrier_; }
    void set_dtr(bool raise) override {
        char c = raise ? '+' : '-';
        *calls_ += c;
        if (report_fd_ >= 0 && ::write(report_fd_, &c, 1) < 0) return;
    }

  private:
    bool carrier_;
    std::string* calls_;
    int report_fd_;
};

class RemoteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FakeConsole::reset();
        init_display(FakeConsole::devices(pc));
    }

    // Opens the link on the socket pair with a local keyboard and echo, and selects the
    // remote routines for `mode_flags` as start-up does.
    void go_remote(std::uint16_t mode_flags) {
        EXPECT_TRUE(fossil_open(peer.link(), LocalSide{true, true}));
        EXPECT_TRUE(select_display(mode_flags | DISP_REMOTE, 0));
    }

    // A link on the socket pair whose modem lines are `modem`.
    std::unique_ptr<host::Link> modem_link(std::unique_ptr<host::ModemLines> modem) {
        host::LinkEnds ends;
        ends.in_fd = ends.out_fd = peer.program_fd();
        ends.modem = std::move(modem);
        return std::make_unique<host::Link>(std::move(ends));
    }

    std::vector<int> keys(int n) {
        std::vector<int> got;
        for (int i = 0; i < n; ++i)
            got.push_back(display().get_key());
        return got;
    }

    FakePcScreen pc;
    SocketPeer peer;
};

}  // namespace tk::test
