/*
 * Starts a child process, waits for it and turns its end into one number. run_command() and
 * run_shell() differ only in the program and arguments they hand to spawn_and_wait(). That
 * function changes the process-wide SIGINT and SIGQUIT actions while the child runs and puts them
 * back even when the start fails.
 */
#include "host/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <vector>

#include "host/env.h"

extern char** environ;

namespace tk::host {

namespace {

// Starts `program` with `args` and waits for it. Like system(), the parent ignores SIGINT
// and SIGQUIT meanwhile, so ^C in the child does not end this program; the child gets the
// default actions and an empty signal mask.
int spawn_and_wait(const std::string& program, const std::vector<std::string>& args) {
    // The pointers lead into args, which must stay unchanged until the spawn; the null entry ends
    // the list.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction old_int {
    }, old_quit{};
    ::sigaction(SIGINT, &ignore, &old_int);
    ::sigaction(SIGQUIT, &ignore, &old_quit);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, empty;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &empty);
    // Ignored signals stay ignored across exec, so the child would inherit that from the parent;
    // the two sets above take effect only through these flags.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    int result = -1;
    if (rc != 0) {
        // posix_spawn returns its error code instead of setting errno.
        errno = rc;
    } else {
        int status = 0;
        pid_t w;
        do {
            w = ::waitpid(pid, &status, 0);
        } while (w < 0 && errno == EINTR);
        if (w == pid) {
            if (WIFEXITED(status))
                result = WEXITSTATUS(status);
            else if (WIFSIGNALED(status))
                result = 128 + WTERMSIG(status);
        }
    }
    // Putting the signal actions back must not disturb the errno a caller reads after -1.
    int error = errno;
    ::sigaction(SIGINT, &old_int, nullptr);
    ::sigaction(SIGQUIT, &old_quit, nullptr);
    errno = error;
    return result;
}

}  // namespace

int run_command(const std::string& command) {
    return spawn_and_wait("/bin/sh", {"sh", "-c", command});
}

std::string shell_program() {
    for (const char* name : {"COMSPEC", "SHELL"}) {
        auto value = get_env(name);
        if (value && !value->empty()) return *value;
    }
    return "/bin/sh";
}

int run_shell() {
    // posix_spawn does no PATH search, so the interpreter has to be given as a path.
    std::string program = shell_program();
    return spawn_and_wait(program, {program});
}

}  // namespace tk::host
