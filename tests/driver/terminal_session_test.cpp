// The real tarn-kel on a pseudo-terminal: the banner is shown, the terminal is raw while it
// runs, and its settings are what they were once the program has ended, however it ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <chrono>
#include <cstring>
#include <string>

#include "driver/child_run.h"

namespace tk {
namespace {

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

class PtySession {
  public:
    // Starts tarn-kel on a new 80 x 25 pseudo-terminal; `exit_code` sets the test hook that
    // waits for a key after the banner and then exits with it.
    explicit PtySession(const char* exit_code) {
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
        ::tcgetattr(slave_, &before_);
        std::string binary = test::tarn_kel_binary();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setsid();
            ::ioctl(slave_, TIOCSCTTY, 0);
            ::dup2(slave_, 0);
            ::dup2(slave_, 1);
            ::dup2(slave_, 2);
            ::close(master_);
            ::setenv("TARN_KEL_TEST_EXIT", exit_code, 1);
            ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~PtySession() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }

    bool started() const { return pid_ > 0; }

    // Reads the terminal until `text` has been shown or two seconds have passed.
    bool wait_for(const std::string& text) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (shown_.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            read_some(50);
        }
        return true;
    }

    void type(const char* keys) { ASSERT_GT(::write(master_, keys, std::strlen(keys)), 0); }
    void signal(int sig) { ::kill(pid_, sig); }

    int wait_end() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        ended_ = true;
        read_some(50);
        return status;
    }

    termios settings() const {
        termios t{};
        ::tcgetattr(slave_, &t);
        return t;
    }
    const termios& before() const { return before_; }
    const std::string& shown() const { return shown_; }

  private:
    void read_some(int timeout_ms) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) <= 0) return;
        char buf[4096];
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) shown_.append(buf, static_cast<std::size_t>(n));
    }

    int master_ = -1, slave_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
    termios before_{};
    std::string shown_;
};

const std::string kBanner = "TARN File Area Manager v0.97";

TEST(TerminalSession, BannerShownTerminalRawWhileRunningAndRestoredAtANormalEnd) {
    PtySession s("0");
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for(kBanner)) << s.shown();
    termios during = s.settings();
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
    s.type("x");
    int status = s.wait_end();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(same_settings(s.settings(), s.before()));
}

TEST(TerminalSession, FatalCodeRestoresTheTerminalBeforeItsMessage) {
    PtySession s("4");
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for(kBanner)) << s.shown();
    s.type("x");
    int status = s.wait_end();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 4);
    EXPECT_TRUE(same_settings(s.settings(), s.before()));
    std::size_t banner = s.shown().find(kBanner);
    std::size_t message = s.shown().find("Unable to find Tarn-Kel configuration file");
    ASSERT_NE(message, std::string::npos) << s.shown();
    EXPECT_LT(banner, message);
}

TEST(TerminalSession, SignalsEndTheRunWithTheTerminalRestored) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGSEGV}) {
        PtySession s("0");
        ASSERT_TRUE(s.started());
        ASSERT_TRUE(s.wait_for(kBanner)) << s.shown();
        s.signal(sig);
        int status = s.wait_end();
        ASSERT_TRUE(WIFSIGNALED(status)) << sig;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_TRUE(same_settings(s.settings(), s.before())) << sig;
    }
}

TEST(TerminalSession, OutputThatIsNoTerminalIsAPlainStream) {
    test::ChildResult r = test::run_child([] {
        std::string binary = test::tarn_kel_binary();
        ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    });
    // Started where there is no control file: the banner, then the end with code 4.
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 4);
    EXPECT_EQ(r.out.rfind(kBanner, 0), 0u) << r.out;
    EXPECT_EQ(r.out.find('\033'), std::string::npos);
    EXPECT_EQ(r.err, "Unable to find Tarn-Kel configuration file\r\n");
}

}  // namespace
}  // namespace tk
