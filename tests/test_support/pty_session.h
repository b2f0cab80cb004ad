// The real tarn-kel on a new 80 x 25 pseudo-terminal: keys typed into it, what it shows
// collected, and the terminal's settings before and after the run.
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

namespace tk::test {

inline bool same_terminal_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

struct PtyOptions {
    std::vector<std::string> args;                         // after the program name
    std::vector<std::pair<std::string, std::string>> env;  // set in the child
    std::string directory;                                 // working folder ("" = same)
};

class PtySession {
  public:
    PtySession(const std::string& binary, const PtyOptions& options) {
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
        ::tcgetattr(slave_, &before_);
        std::vector<std::string> argv_text{binary};
        argv_text.insert(argv_text.end(), options.args.begin(), options.args.end());
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setsid();
            ::ioctl(slave_, TIOCSCTTY, 0);
            ::dup2(slave_, 0);
            ::dup2(slave_, 1);
            ::dup2(slave_, 2);
            ::close(master_);
            for (const auto& [name, value] : options.env)
                ::setenv(name.c_str(), value.c_str(), 1);
            if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) ::_exit(126);
            std::vector<char*> argv;
            for (auto& a : argv_text)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(binary.c_str(), argv.data());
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
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    bool started() const { return pid_ > 0; }

    // Reads the terminal until `text` has been shown since the last call that found its
    // text (or since the start), or `seconds` have passed.
    bool wait_for(const std::string& text, int seconds = 10) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        std::size_t at;
        while ((at = shown_.find(text, seen_)) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            read_some(50);
        }
        seen_ = at + text.size();
        return true;
    }

    // A short write shows up later as a screen that never comes.
    void type(const std::string& keys) {
        ssize_t n = ::write(master_, keys.data(), keys.size());
        (void)n;
    }
    void signal(int sig) { ::kill(pid_, sig); }

    int wait_end() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        ended_ = true;
        while (read_some(50)) {
            // everything the program wrote before it ended
        }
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
    // False when nothing came within the time.
    bool read_some(int timeout_ms) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) <= 0) return false;
        char buf[4096];
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) return false;
        shown_.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    int master_ = -1, slave_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
    termios before_{};
    std::string shown_;
    std::size_t seen_ = 0;
};

}  // namespace tk::test
