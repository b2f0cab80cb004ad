// tarn-kel run by a BBS as a door or on a serial line: the caller sees the banner, keys
// from either side end the test run, and a lost carrier ends it with exit code 3 and
// "Lost Carrier!" with the sysop's terminal restored.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <string>

#include "test_support/program_run.h"
#include "test_support/remote_peer.h"

namespace tk::test {
namespace {

const std::string BANNER = "TARN File Area Manager v0.97";

int exit_code(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads what the caller is sent until `text` has come or two seconds have passed.
bool caller_sees(const SocketPeer& peer, std::string& got, const std::string& text) {
    for (int i = 0; i < 40 && got.find(text) == std::string::npos; ++i)
        got += peer.received(50);
    return got.find(text) != std::string::npos;
}

RunOptions door_on_descriptor(const SocketPeer& peer, const char* exit_code) {
    RunOptions o;
    o.args = {"-p1", "-b38400"};
    o.env = {{"TARN_KEL_PORT1", "fd:3"}, {"TARN_KEL_TEST_EXIT", exit_code}};
    o.line_fd = peer.program_fd();
    return o;
}

TEST(DoorSession, CallerSeesTheBannerAndEndsTheRunWithAKey) {
    SocketPeer peer;
    ProgramRun run(door_on_descriptor(peer, "7"));
    ASSERT_TRUE(run.started());
    std::string got;
    ASSERT_TRUE(caller_sees(peer, got, BANNER + " ")) << got;
    EXPECT_NE(got.find("\r\n"), std::string::npos);
    EXPECT_TRUE(run.wait_for(BANNER));  // the local copy
    peer.send("\xFF");
    int status = run.wait_end();
    EXPECT_EQ(exit_code(status), 7);
    caller_sees(peer, got, "TARN-KEL: exit(7)\r\n");
    EXPECT_NE(got.find("\r\nTARN-KEL: exit(7)\r\n"), std::string::npos) << got;
    EXPECT_TRUE(run.terminal_restored());
}

TEST(DoorSession, LocalKeyboardAlsoServes) {
    SocketPeer peer;
    ProgramRun run(door_on_descriptor(peer, "0"));
    std::string got;
    ASSERT_TRUE(caller_sees(peer, got, BANNER)) << got;
    run.type("x");
    EXPECT_EQ(exit_code(run.wait_end()), 0);
}

TEST(DoorSession, CallerHangingUpIsALostCarrier) {
    SocketPeer peer;
    ProgramRun run(door_on_descriptor(peer, "0"));
    std::string got;
    ASSERT_TRUE(caller_sees(peer, got, BANNER)) << got;
    peer.hang_up();
    int status = run.wait_end();
    EXPECT_EQ(exit_code(status), 3);
    EXPECT_NE(run.shown().find("Lost Carrier!"), std::string::npos) << run.shown();
    EXPECT_TRUE(run.terminal_restored());
}

TEST(DoorSession, CallerOnStandardInputAndOutputWithoutALocalConsole) {
    SocketPeer peer;
    RunOptions o = door_on_descriptor(peer, "5");
    o.env[0].second = "fd:0";
    o.local_terminal = false;
    o.line_on_stdio = true;
    ProgramRun run(o);
    std::string got;
    ASSERT_TRUE(caller_sees(peer, got, BANNER)) << got;
    peer.send("q");
    EXPECT_EQ(exit_code(run.wait_end()), 5);
    caller_sees(peer, got, "exit(5)\r\n");
    // Only the caller's routines wrote to the line: no local screen drawn on it.
    EXPECT_EQ(got.find('\033'), std::string::npos) << got;
}

TEST(DoorSession, PortThatCannotBeOpened) {
    RunOptions o;
    o.args = {"-p4"};
    o.env = {{"TARN_KEL_TEST_EXIT", "0"}};
    ProgramRun run(o);
    ASSERT_TRUE(run.wait_for("FOSSIL not installed...")) << run.shown();
    run.type("x");
    EXPECT_EQ(exit_code(run.wait_end()), 0);
    EXPECT_TRUE(run.terminal_restored());
}

// A second pseudo-terminal stands in for the serial line; closing its far side drops the
// carrier.
TEST(SerialSession, CarrierDroppedOnTheLine) {
    int line_master = -1, line_slave = -1;
    ASSERT_EQ(::openpty(&line_master, &line_slave, nullptr, nullptr, nullptr), 0);
    RunOptions o;
    o.args = {"-p1", "-b2400"};
    o.env = {{"TARN_KEL_PORT1", ::ttyname(line_slave)}, {"TARN_KEL_TEST_EXIT", "0"}};
    ProgramRun run(o);
    std::string got;
    for (int i = 0; i < 40 && got.find(BANNER) == std::string::npos; ++i) {
        pollfd p{line_master, POLLIN, 0};
        char buf[512];
        if (::poll(&p, 1, 50) > 0) {
            ssize_t n = ::read(line_master, buf, sizeof buf);
            if (n > 0) got.append(buf, static_cast<std::size_t>(n));
        }
    }
    ASSERT_NE(got.find(BANNER), std::string::npos) << got;
    ::close(line_master);
    EXPECT_EQ(exit_code(run.wait_end()), 3);
    ::close(line_slave);
    EXPECT_NE(run.shown().find("Lost Carrier!"), std::string::npos) << run.shown();
    EXPECT_TRUE(run.terminal_restored());
}

}  // namespace
}  // namespace tk::test
