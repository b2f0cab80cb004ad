// Runs code or the tarn-kel binary in a child process and collects how it ended. Every wait
// is bounded: a child that does not end in time is killed and the test fails.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/program_end.h"
#include "runtime/program_exit.h"

namespace tk::test {

// The id of a process that has ended (no process on this machine has it now).
inline std::string ended_process_id() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return std::to_string(pid);
}

// When the kernel last changed the file's status (its change time), in seconds.
inline std::time_t status_change_time(const std::string& host_path) {
    struct stat st;
    if (::stat(host_path.c_str(), &st) != 0) {
        ADD_FAILURE() << "cannot stat " << host_path;
        return 0;
    }
    return st.st_ctim.tv_sec;
}

// How long a child of a test may take.
constexpr int kChildSeconds = 10;

using Deadline = std::chrono::steady_clock::time_point;

inline Deadline deadline_in(int seconds) {
    return std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
}

// Milliseconds left until `deadline`, never below zero.
inline int ms_left(Deadline deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

struct ChildResult {
    int status = 0;  // as waitpid gives it
    std::string out;
    std::string err;
};

// Reads `fd` until its end or the deadline.
inline std::string drain(int fd, Deadline deadline) {
    std::string s;
    char buf[4096];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, ms_left(deadline)) > 0) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        s.append(buf, static_cast<std::size_t>(n));
    }
    return s;
}
inline std::string drain(int fd) {
    return drain(fd, deadline_in(kChildSeconds));
}

// Reaps `pid` if it ends before the deadline.
inline bool reap_by(pid_t pid, int& status, Deadline deadline) {
    for (;;) {
        pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got == pid || got < 0) return true;
        if (ms_left(deadline) == 0) return false;
        ::usleep(2000);
    }
}

// Waits for `pid` to end and returns its status; a child still running at the deadline is
// killed and the test fails.
inline int wait_child(pid_t pid, Deadline deadline) {
    int status = 0;
    if (!reap_by(pid, status, deadline)) {
        ::kill(pid, SIGKILL);
        reap_by(pid, status, deadline_in(5));
        ADD_FAILURE() << "child process " << pid << " did not end in time and was killed";
    }
    return status;
}
inline int wait_child(pid_t pid) {
    return wait_child(pid, deadline_in(kChildSeconds));
}

// The code of the ProgramEnd that `body` throws; none when it returns.
inline std::optional<int> program_end_code(const std::function<void()>& body) {
    try {
        body();
    } catch (const ProgramEnd& end) {
        return end.code;
    }
    return std::nullopt;
}

// Runs `body` as main runs the program: a ProgramEnd thrown by a lower floor, also one thrown
// from inside the exit routine, ends the process through program_exit with its code.
inline void run_as_main(const std::function<void()>& body) {
    int code = 0;
    try {
        body();
        return;
    } catch (const ProgramEnd& end) {
        code = end.code;
    }
    for (;;) {
        try {
            program_exit(code);
        } catch (const ProgramEnd& end) {
            code = end.code;
        }
    }
}

// Runs `body` in a forked child with standard input empty and standard output and error
// collected; the body is expected to end the process.
inline ChildResult run_child(const std::function<void()>& body) {
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return {-1, "", ""};
    std::fflush(nullptr);  // nothing buffered here is written twice
    pid_t pid = ::fork();
    if (pid == 0) {
        int null_fd = ::open("/dev/null", O_RDONLY);
        ::dup2(null_fd, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        run_as_main(body);
        ::_exit(99);
    }
    ::close(out[1]);
    ::close(err[1]);
    const Deadline deadline = deadline_in(kChildSeconds);
    ChildResult r;
    r.out = drain(out[0], deadline);  // output is small: reading one pipe after the other is safe
    r.err = drain(err[0], deadline);
    ::close(out[0]);
    ::close(err[0]);
    r.status = wait_child(pid, deadline);
    return r;
}

inline std::string tarn_kel_binary() {
    return std::string(TK_BINARY_DIR) + "/src/driver/tarn-kel";
}

}  // namespace tk::test
