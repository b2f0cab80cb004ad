// The DOS shell needs a console at the machine: a terminal on standard input and output
// that is not the caller's line.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>

#include "remote/remote_fixture.h"
#include "test_support/child_run.h"

namespace tk::test {
namespace {

// Runs `check` in a child whose standard input and output are a pseudo-terminal; the
// child's exit status is the check's answer.
bool on_a_terminal(bool (*check)()) {
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::_exit(check() ? 1 : 0);
    }
    int status = wait_child(pid);
    ::close(master);
    ::close(slave);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST_F(RemoteTest, LocalConsoleAvailable) {
    EXPECT_TRUE(on_a_terminal([] { return local_console_available(); }));
    // A door descriptor leaves the terminal to the sysop.
    EXPECT_TRUE(fossil_open(peer.link(), LocalSide{}));
    EXPECT_TRUE(on_a_terminal([] { return local_console_available(); }));
    // Standard input and output being the caller leave no local console.
    EXPECT_TRUE(on_a_terminal([] {
        host::LinkEnds ends;
        ends.in_fd = 0;
        ends.out_fd = 1;
        ends.caller_on_stdio = true;
        fossil_state().link = std::make_unique<host::Link>(std::move(ends));
        return !local_console_available();
    }));
}

TEST_F(RemoteTest, NoLocalConsoleWithoutATerminal) {
    // Standard input empty and standard output a pipe, wherever the test itself runs.
    ChildResult r = run_child([] { ::_exit(local_console_available() ? 1 : 0); });
    ASSERT_TRUE(WIFEXITED(r.status)) << r.status;
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << "a local console without a terminal";
}

}  // namespace
}  // namespace tk::test
