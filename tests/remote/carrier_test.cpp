// A lost carrier ends the run with exit code 3 and "Lost Carrier!", wherever the program
// notices it; the exit routine still releases the link and raises DTR with -d.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "remote/remote_fixture.h"
#include "test_support/child_run.h"

namespace tk::test {
namespace {

class Carrier : public RemoteTest {
  protected:
    // Runs `body` in a child that holds only the program's end of the line.
    ChildResult in_child(const std::function<void()>& body) {
        return run_child([&] {
            if (peer.caller_fd() >= 0) ::close(peer.caller_fd());
            body();
        });
    }
    // Runs `body` in such a child while this process waits a little and hangs up.
    ChildResult in_child_then_hang_up(const std::function<void()>& body) {
        int err[2];
        if (::pipe(err) != 0) return {};
        pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(err[1], 2);
            ::close(peer.caller_fd());
            run_as_main(body);
            ::_exit(99);
        }
        ::close(err[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        peer.hang_up();
        ChildResult r;
        const Deadline deadline = deadline_in(kChildSeconds);
        r.err = drain(err[0], deadline);
        ::close(err[0]);
        r.status = wait_child(pid, deadline);
        return r;
    }
    static void expect_lost_carrier(const ChildResult& r) {
        ASSERT_TRUE(WIFEXITED(r.status)) << r.status;
        EXPECT_EQ(WEXITSTATUS(r.status), 3);
        EXPECT_NE(r.err.find("Lost Carrier!"), std::string::npos) << r.err;
    }
};

TEST_F(Carrier, CallerHangingUpWhileAKeyIsAwaited) {
    go_remote(DISP_ANSI);
    expect_lost_carrier(in_child_then_hang_up([] { display().get_key(); }));
}

TEST_F(Carrier, OutputToACallerWhoHasGone) {
    go_remote(DISP_ANSI);
    peer.hang_up();
    expect_lost_carrier(in_child([] { screen_print("still there?\n"); }));
}

TEST_F(Carrier, PagePauserCheck) {
    go_remote(DISP_AVATAR);
    peer.hang_up();
    expect_lost_carrier(in_child([] { fossil_status(); }));
}

TEST_F(Carrier, NotEndedWhileTheRunIsLocal) {
    EXPECT_TRUE(fossil_open(peer.link(), LocalSide{}));
    peer.hang_up();
    EXPECT_FALSE(carrier_present());
    EXPECT_EQ(fossil_status() & host::LINK_CARRIER, 0);
    EXPECT_EQ(fossil_peek(), host::LINK_NOTHING_WAITING);
}

TEST_F(Carrier, DroppedOnTheModemLinesStillReleasesAndRaisesDtr) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    std::string calls;
    EXPECT_TRUE(fossil_open(modem_link(std::make_unique<FakeModemLines>(false, &calls, report[1])),
                            LocalSide{}));
    fossil_startup(DISP_REMOTE | DISP_ANSI | DISP_DTR | DISP_WATCHDOG);
    EXPECT_TRUE(select_display(DISP_REMOTE | DISP_ANSI | DISP_DTR, 0));
    ChildResult r = in_child([] { display().get_key(); });
    ::close(report[1]);
    expect_lost_carrier(r);
    EXPECT_EQ(drain(report[0]), "+");
    ::close(report[0]);
}

}  // namespace
}  // namespace tk::test
