// Runs code or the tarn-kel binary in a child process and collects how it ended.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace tk::test {

struct ChildResult {
    int status = 0;  // as waitpid gives it
    std::string out;
    std::string err;
};

inline std::string drain(int fd) {
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        s.append(buf, static_cast<std::size_t>(n));
    return s;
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
        body();
        ::_exit(99);
    }
    ::close(out[1]);
    ::close(err[1]);
    ChildResult r;
    r.out = drain(out[0]);  // output is small: reading one pipe after the other is safe
    r.err = drain(err[0]);
    ::close(out[0]);
    ::close(err[0]);
    ::waitpid(pid, &r.status, 0);
    return r;
}

inline std::string tarn_kel_binary() {
    return std::string(TK_BINARY_DIR) + "/src/driver/tarn-kel";
}

}  // namespace tk::test
