/*
 * Runs the program in a forked child and drives it as a user would. The constructor sets up a
 * pseudo-terminal or an error pipe and forks; exec_child then wires the descriptors and starts the
 * program. What the run shows reaches shown_ only through read_some, which the wait functions and
 * reap call in short slices, so a deadline is checked between reads. seen_ marks how far wait_for
 * has matched, and ended_ records that the child was reaped, after which no signal goes to its
 * pid.
 */
#include "test_support/program_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "test_support/child_run.h"
#include "test_support/terminal_settings.h"

namespace tk::test {

namespace {

void close_on_exec(int fd) {
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Closes every descriptor from `first` on.
void close_from(int first) {
    // Where close_range fails, for instance on a kernel without it, the loop closes descriptors up
    // to 1023.
    if (::close_range(static_cast<unsigned>(first), ~0u, 0) == 0) return;
    for (int fd = first; fd < 1024; ++fd)
        ::close(fd);
}

}  // namespace

ProgramRun::ProgramRun(const RunOptions& options) {
    if (options.local_terminal) {
        winsize ws{};
        ws.ws_row = static_cast<unsigned short>(options.rows);
        ws.ws_col = static_cast<unsigned short>(options.cols);
        if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
        // Neither side goes across into this or any other child: a master held open by a
        // run itself would keep its carrier up.
        close_on_exec(master_);
        close_on_exec(slave_);
        // Taken before the fork, so the program can't have changed them yet.
        before_ = terminal_settings(slave_);
        output_ = master_;
    } else {
        int err[2];
        if (::pipe2(err, O_CLOEXEC) != 0) return;
        output_ = err[0];
        err_write_ = err[1];
    }
    const std::string binary = options.binary.empty() ? tarn_kel_binary() : options.binary;
    std::fflush(nullptr);  // nothing buffered here is written twice
    pid_ = ::fork();
    if (pid_ == 0) exec_child(options, binary);
    // The child holds its own copy; with this one left open the pipe would never report its end.
    if (err_write_ >= 0) {
        ::close(err_write_);
        err_write_ = -1;
    }
}

ProgramRun::~ProgramRun() {
    if (pid_ > 0 && !ended_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        reap(5000, status);
    }
    // With a terminal, output_ is the same descriptor as master_, which must be closed only once.
    for (int fd : {master_, slave_, output_ == master_ ? -1 : output_})
        if (fd >= 0) ::close(fd);
}

// Runs in the child and never returns. setsid comes first because only a session leader without a
// terminal can take one as its controlling terminal.
void ProgramRun::exec_child(const RunOptions& o, const std::string& binary) {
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
        ::dup2(err_write_, 2);
    }
    // dup2 clears close-on-exec on the copy but does nothing when source and target are the same,
    // so a line already at 3 has the flag cleared by hand. close_from then spares 3 only when the
    // line is there.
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
    // Nothing else of the test's goes across.
    close_from(o.line_fd >= 0 && !o.line_on_stdio ? 4 : 3);
    // Exit status 126 tells a folder that can't be entered from 127, a failed execv.
    if (!o.directory.empty() && ::chdir(o.directory.c_str()) != 0) ::_exit(126);
    // The terminal the tests emulate, whatever the test runner's own: a test asks for others.
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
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

bool ProgramRun::wait_for(const std::string& text, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::size_t at;
    // Searching from seen_ keeps an earlier match from counting again: once one "Which Area?" was
    // found, the next wait for it needs a new one.
    while ((at = shown_.find(text, seen_)) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // read_some sets output_ to -1 only at the end of the error pipe; a terminal is waited on
        // until the deadline.
        if (!read_some(50) && output_ < 0) return false;  // nothing more can come
    }
    seen_ = at + text.size();
    return true;
}

bool ProgramRun::wait_until(const std::function<bool(const std::string&)>& done, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done(shown_)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!read_some(50) && output_ < 0) return done(shown_);
    }
    return true;
}

void ProgramRun::type(const std::string& keys) {
    if (master_ < 0) return;
    ssize_t n = ::write(master_, keys.data(), keys.size());
    (void)n;
}

void ProgramRun::resize(int rows, int cols) {
    if (master_ < 0) return;
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ::ioctl(master_, TIOCSWINSZ, &ws);
}

void ProgramRun::signal(int sig) {
    if (pid_ > 0 && !ended_) ::kill(pid_, sig);
}

int ProgramRun::wait_end(int seconds) {
    int status = 0;
    // Gives 0 for a run that never started or was already reaped; the real status comes only once.
    if (pid_ <= 0 || ended_) return status;
    if (!reap(seconds * 1000, status)) {
        ::kill(pid_, SIGKILL);
        reap(5000, status);
        ADD_FAILURE() << "tarn-kel did not end within " << seconds
                      << " s and was killed; it showed:\n"
                      << shown_;
    }
    // slave_ is still open here, so output left in the terminal can be read after the child is
    // gone.
    read_until_quiet();  // everything the program wrote before it ended
    return status;
}

bool ProgramRun::reap(int timeout_ms, int& status) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        pid_t got = ::waitpid(pid_, &status, WNOHANG);
        // A failed waitpid also counts as ended, and leaves status as the caller set it.
        if (got == pid_ || got < 0) {
            ended_ = true;
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Reading keeps a run that writes a lot from stalling on a full terminal.
        if (!read_some(20) && output_ < 0) ::usleep(20 * 1000);
    }
}

bool ProgramRun::read_some(int timeout_ms) {
    if (output_ < 0) return false;
    pollfd p{output_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return false;
    char buf[4096];
    ssize_t n = ::read(output_, buf, sizeof buf);
    if (n <= 0) {
        if (output_ != master_) {  // the error pipe's end: nothing more comes
            ::close(output_);
            output_ = -1;
        }
        return false;
    }
    shown_.append(buf, static_cast<std::size_t>(n));
    return true;
}

void ProgramRun::read_until_quiet() {
    while (read_some(50)) {
    }
}

termios ProgramRun::settings() const {
    return terminal_settings(slave_);
}

bool ProgramRun::terminal_restored() const {
    return same_terminal_settings(settings(), before_);
}

RunOptions run_on_bbs(const std::string& root) {
    RunOptions options;
    options.env = {{"TARN_KEL_DRIVES", "C=" + root}};
    options.directory = root;
    return options;
}

bool ProgramRun::open_area(const std::string& number) {
    if (!wait_for("Which Area?")) return false;
    type(number + "\r");
    return wait_for(")Don't save");
}

int ProgramRun::save_and_end(int seconds) {
    type("q");
    // open_area left seen_ past the picker it found, so this waits for the picker to be drawn
    // anew.
    if (!wait_for("Which Area?")) return -1;
    type("q\r");
    return wait_end(seconds);
}

}  // namespace tk::test
