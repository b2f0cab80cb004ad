/*
 * Finds host programs on PATH and runs them in a forked child, returning what they print on
 * standard output. run_shell goes through run_tool, which shares one deadline between reading the
 * pipe and waiting for the child, and records a test failure on a bad exit.
 */
#include "editor/archive_tools.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "test_support/child_run.h"

namespace tk::test {

bool have_tool(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

std::string run_tool(const std::string& dir, const std::vector<std::string>& argv) {
    int out[2];
    if (::pipe(out) != 0) return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null_fd = ::open("/dev/null", O_RDWR);
        ::dup2(null_fd, 0);
        ::dup2(out[1], 1);
        ::dup2(null_fd, 2);
        ::close(out[0]);
        // Status 98 tells a folder that could not be entered from 99, a program that could not be
        // started.
        if (::chdir(dir.c_str()) != 0) ::_exit(98);
        ::setenv("TZ", "UTC", 1);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(99);
    }
    ::close(out[1]);
    const Deadline deadline = deadline_in(60);
    // Read before the wait: a child that fills the pipe blocks until someone reads and would not
    // exit.
    std::string text = drain(out[0], deadline);
    ::close(out[0]);
    const int status = wait_child(pid, deadline);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << argv[0] << " failed (status " << status << ")";
        return {};
    }
    return text;
}

std::string run_shell(const std::string& dir, const std::string& command) {
    return run_tool(dir, {"/bin/sh", "-c", command});
}

}  // namespace tk::test
