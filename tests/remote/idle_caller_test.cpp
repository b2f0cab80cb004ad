// A caller who sends nothing for the idle limit, or takes none of the output for the output
// limit, is a lost carrier: the run ends with exit code 3.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>

#include "host/link/link.h"
#include "remote/caller_terminal.h"
#include "sample-bbs/sample_bbs.h"
#include "test_support/program_run.h"
#include "test_support/remote_peer.h"
#include "test_support/scratch_dir.h"

namespace tk::test {
namespace {

// Runs the program against a sample BBS in a scratch directory, with the caller on a socket pair,
// and checks when a passive caller is given up. SetUp writes the BBS first, since door() points
// drive C at that directory and passes the idle limit through the environment. The tests then play
// the caller: they wait for a prompt, send keys or stay silent, and look at the exit code. The
// output limit is tested on a bare link, without running the program.
class IdleCaller : public ::testing::Test {
  protected:
    void SetUp() override { sample::write_sample_bbs(dir.path(), sample::standard_sample("1.10")); }
    RunOptions door(const std::string& idle_limit) const {
        RunOptions o;
        o.args = {"-p1", "-b2400"};
        o.env = {{"TARN_KEL_PORT1", "fd:3"},
                 {"TARN_KEL_DRIVES", "C=" + dir.path()},
                 {"TARN", "C:\\TARN"},
                 {"TARN_KEL_IDLE_LIMIT", idle_limit}};
        // Variables inherited from the tester's own environment could change the run, and
        // TARN_KEL_TEST_EXIT would select the test run instead of the area prompt.
        o.unset_env = {"TARN-KEL", "HALCYON", "TARN_KEL_TEST_EXIT"};
        o.directory = dir.path();
        o.local_terminal = false;
        o.line_fd = peer.program_fd();
        return o;
    }
    ScratchDir dir;
    SocketPeer peer;
};

TEST_F(IdleCaller, SilenceForTheLimitIsALostCarrierButKeysKeepTheRunGoing) {
    ProgramRun run(door("2"));
    CallerScreen caller(peer);
    ASSERT_TRUE(caller.shows("Which Area?")) << caller.seen();
    peer.send("1\r");
    ASSERT_TRUE(caller.shows("TARNKEL.ZIP")) << caller.seen();
    // Keys more often than the limit: the run goes on past it.
    const auto start = std::chrono::steady_clock::now();
    // Six keys 500 ms apart take 3 seconds, longer than the limit of 2, while each pause stays
    // well below it, so the run survives only if a key restarts the count.
    for (int i = 0; i < 6; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        peer.send("\x1B[B");
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(caller.seen().find("Lost Carrier"), std::string::npos);
    // Then nothing.
    const int status = run.wait_end(10);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status << run.shown();
    // The message may come out on the program's own output or on the caller's line, so both are
    // searched.
    EXPECT_NE((run.shown() + caller.seen()).find("Lost Carrier!"), std::string::npos)
        << run.shown();
}

TEST_F(IdleCaller, NoLimitWhenSetToZero) {
    ProgramRun run(door("0"));
    CallerScreen caller(peer);
    ASSERT_TRUE(caller.shows("Which Area?")) << caller.seen();
    // With the limit at 0 this silence must do no harm: the area prompt still takes "q" and the
    // run ends with 0, not 3.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    peer.send("q\r");
    const int status = run.wait_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << run.shown();
}

TEST(OutputLimit, ACallerThatTakesNothingLosesTheCarrier) {
    SocketPeer peer;
    // A small send buffer fills soon when nobody reads, so send() reaches the output limit early.
    int size = 4096;
    ::setsockopt(peer.program_fd(), SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    auto link = peer.link();
    link->set_output_limit(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    // The peer never reads. The loop normally ends when the carrier bit goes; the 4 MiB bound only
    // keeps a link that never gives up from looping forever.
    for (int i = 0; i < 4 * 1024 * 1024 && (link->status() & host::LINK_CARRIER); ++i)
        link->send('x');
    EXPECT_FALSE(link->status() & host::LINK_CARRIER);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
}  // namespace tk::test
