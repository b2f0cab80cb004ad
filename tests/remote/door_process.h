// The real tarn-kel run as a door: the caller's line on descriptor 3 (or on standard input
// and output), the sysop's console on a pseudo-terminal or absent.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "test_support/child_run.h"

namespace tk::test {

struct DoorOptions {
    std::vector<std::string> args;  // after the program name
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> unset_env;
    std::string directory;       // working directory; empty: the test's
    bool local_terminal = true;  // standard input, output and error on a pseudo-terminal
    int line_fd = -1;            // the caller's line, handed over as descriptor 3
    bool line_on_stdio = false;  // the line is standard input and output instead
};

class DoorProcess {
  public:
    explicit DoorProcess(const DoorOptions& o) {
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        if (o.local_terminal) {
            if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
            ::tcgetattr(slave_, &before_);
        } else if (::pipe(err_) != 0) {
            return;
        }
        std::string binary = tarn_kel_binary();
        pid_ = ::fork();
        if (pid_ == 0) exec_child(o, binary);
        if (err_[1] >= 0) ::close(err_[1]);
    }
    ~DoorProcess() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {master_, slave_, err_[0]})
            if (fd >= 0) ::close(fd);
    }

    bool started() const { return pid_ > 0; }

    // Reads the local terminal until `text` has been shown or two seconds have passed.
    bool local_shows(const std::string& text) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (local_.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            read_local(50);
        }
        return true;
    }
    void type_locally(const char* keys) {
        if (::write(master_, keys, std::strlen(keys)) < 0) return;
    }

    // Waits for the end (killing the run after five seconds) and returns its status.
    int wait_end() {
        int status = 0;
        for (int waited = 0; waited < 5000; waited += 20) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                break;
            }
            read_local(20);
        }
        if (!ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            ended_ = true;
        }
        read_local(50);
        if (err_[0] >= 0) errors_ = drain(err_[0]);
        return status;
    }

    // What the local terminal showed (standard output and error), or standard error
    // without a local terminal.
    const std::string& local() const { return master_ >= 0 ? local_ : errors_; }
    bool terminal_restored() const {
        termios t{};
        ::tcgetattr(slave_, &t);
        return t.c_iflag == before_.c_iflag && t.c_oflag == before_.c_oflag &&
               t.c_cflag == before_.c_cflag && t.c_lflag == before_.c_lflag &&
               std::memcmp(t.c_cc, before_.c_cc, sizeof t.c_cc) == 0;
    }

  private:
    [[noreturn]] void exec_child(const DoorOptions& o, const std::string& binary) {
        if (o.local_terminal) {
            ::setsid();
            ::ioctl(slave_, TIOCSCTTY, 0);
            ::dup2(slave_, 0);
            ::dup2(slave_, 1);
            ::dup2(slave_, 2);
        } else {
            int null_fd = ::open("/dev/null", O_RDWR);
            ::dup2(null_fd, 0);
            ::dup2(null_fd, 1);
            ::dup2(err_[1], 2);
        }
        if (o.line_fd >= 0) {
            if (o.line_on_stdio) {
                ::dup2(o.line_fd, 0);
                ::dup2(o.line_fd, 1);
            } else if (o.line_fd == 3) {
                ::fcntl(3, F_SETFD, 0);  // handed over across exec
            } else {
                ::dup2(o.line_fd, 3);
            }
        }
        // Nothing else of the test's goes across: a pseudo-terminal's master held open by the
        // run itself would keep its carrier up.
        const bool line_on_3 = o.line_fd >= 0 && !o.line_on_stdio;
        for (int fd = line_on_3 ? 4 : 3; fd < 64; ++fd)
            ::close(fd);
        if (!o.directory.empty() && ::chdir(o.directory.c_str()) != 0) ::_exit(126);
        for (const auto& [name, value] : o.env)
            ::setenv(name.c_str(), value.c_str(), 1);
        for (const std::string& name : o.unset_env)
            ::unsetenv(name.c_str());
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (const std::string& a : o.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }

    void read_local(int timeout_ms) {
        pollfd p{master_, POLLIN, 0};  // without a terminal: only the wait
        if (::poll(&p, master_ >= 0 ? 1 : 0, timeout_ms) <= 0) return;
        char buf[4096];
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) local_.append(buf, static_cast<std::size_t>(n));
    }

    int master_ = -1, slave_ = -1;
    int err_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool ended_ = false;
    termios before_{};
    std::string local_, errors_;
};

}  // namespace tk::test
