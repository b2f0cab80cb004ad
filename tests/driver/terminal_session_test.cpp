// The real tarn-kel on a pseudo-terminal: the banner is shown, the terminal is raw while it
// runs, and its settings are what they were once the program has ended, however it ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <cstring>
#include <string>

#include "host/files/paths.h"
#include "test_support/child_run.h"
#include "test_support/program_run.h"

namespace tk {
namespace {

// Starts tarn-kel with the test hook that waits for a key after the banner and then exits
// with `exit_code`.
class TestExitRun : public test::ProgramRun {
  public:
    explicit TestExitRun(const char* exit_code) : test::ProgramRun(options(exit_code)) {}

  private:
    static test::RunOptions options(const char* exit_code) {
        test::RunOptions o;
        o.env = {{"TARN_KEL_TEST_EXIT", exit_code}};
        return o;
    }
};

const std::string kBanner = "TARN File Area Manager v0.97";

TEST(TerminalSession, BannerShownTerminalRawWhileRunningAndRestoredAtANormalEnd) {
    TestExitRun s("0");
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for(kBanner)) << s.shown();
    termios during = s.settings();
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
    s.type("x");
    int status = s.wait_end();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(s.terminal_restored());
}

TEST(TerminalSession, FatalCodeRestoresTheTerminalBeforeItsMessage) {
    TestExitRun s("4");
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for(kBanner)) << s.shown();
    s.type("x");
    int status = s.wait_end();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 4);
    EXPECT_TRUE(s.terminal_restored());
    std::size_t banner = s.shown().find(kBanner);
    std::size_t message = s.shown().find("Unable to find Tarn-Kel configuration file");
    ASSERT_NE(message, std::string::npos) << s.shown();
    EXPECT_LT(banner, message);
}

TEST(TerminalSession, SignalsEndTheRunWithTheTerminalRestored) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGSEGV}) {
        TestExitRun s("0");
        ASSERT_TRUE(s.started());
        ASSERT_TRUE(s.wait_for(kBanner)) << s.shown();
        s.signal(sig);
        int status = s.wait_end();
        ASSERT_TRUE(WIFSIGNALED(status)) << sig;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_TRUE(s.terminal_restored()) << sig;
        // The shell's screen is given back: the alternate screen is left after it was entered.
        const std::size_t entered = s.shown().rfind("\033[?1049h");
        ASSERT_NE(entered, std::string::npos) << sig;
        EXPECT_NE(s.shown().find("\033[?1049l", entered), std::string::npos) << sig;
    }
}

TEST(TerminalSession, OutputThatIsNoTerminalIsAPlainStream) {
    test::ChildResult r = test::run_child([] {
        ::unsetenv("TARN-KEL");
        ::unsetenv("TARN_KEL");
        std::string binary = test::tarn_kel_binary();
        ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    });
    // Started where there is no control file: the banner, then the end with code 4.
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 4);
    EXPECT_EQ(r.out.rfind(kBanner, 0), 0u) << r.out;
    EXPECT_EQ(r.out.find('\033'), std::string::npos);
    // Lines of standard error into a pipe end in LF alone: where the control file was looked
    // for, then the exit code's message.
    EXPECT_EQ(r.err, "tarn-kel: no control file at Tarn-Kel.cfg (" + host::current_directory() +
                         "Tarn-Kel.cfg); TARN-KEL (or TARN_KEL) names no other folder\n"
                         "Unable to find Tarn-Kel configuration file\n");

    // With TARN_KEL, the folder it names is the second place.
    r = test::run_child([] {
        ::unsetenv("TARN-KEL");
        ::setenv("TARN_KEL", "C:\\CFG", 1);
        ::setenv("TARN_KEL_DRIVES", "C=/nonexistent-bbs", 1);
        std::string binary = test::tarn_kel_binary();
        ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    });
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 4);
    EXPECT_NE(r.err.find(" nor at C:\\CFG\\Tarn-Kel.cfg (/nonexistent-bbs/CFG/Tarn-Kel.cfg), "
                         "from TARN-KEL\n"),
              std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace tk
