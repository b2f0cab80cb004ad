// pty-drive [--rows R] [--cols C] [--timeout S] STEP... -- PROGRAM ARG...: runs a program on
// a new pseudo-terminal and plays the steps against it, printing how long each took.
//   --wait TEXT   read what the program shows until TEXT has come since the last wait
//   --type KEYS   type KEYS (\r, \n, \e and \xHH are understood)
//   --mark NAME   print "NAME <seconds since the start>"
//   --quiet MS    read until the program has shown nothing for MS milliseconds
// --log FILE keeps everything the program showed in FILE.
// After the last step the program's end is awaited and "end <seconds>" is printed. Exits 1
// when a wait or the end does not come within the timeout (the program is killed then).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Step {
    char kind;  // 'w' wait, 't' type, 'm' mark
    std::string text;
};

std::string unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        if (c == 'r')
            out += '\r';
        else if (c == 'n')
            out += '\n';
        else if (c == 'e')
            out += '\x1b';
        else if (c == 'x' && i + 2 < s.size() + 1) {
            out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else
            out += c;
    }
    return out;
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    int rows = 25, cols = 80;
    double timeout = 60;
    std::string log;
    std::vector<Step> steps;
    int i = 1;
    for (; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc) break;
        if (arg == "--rows")
            rows = std::atoi(argv[++i]);
        else if (arg == "--cols")
            cols = std::atoi(argv[++i]);
        else if (arg == "--timeout")
            timeout = std::atof(argv[++i]);
        else if (arg == "--log")
            log = argv[++i];
        else if (arg == "--wait")
            steps.push_back({'w', unescape(argv[++i])});
        else if (arg == "--type")
            steps.push_back({'t', unescape(argv[++i])});
        else if (arg == "--mark")
            steps.push_back({'m', argv[++i]});
        else if (arg == "--quiet")
            steps.push_back({'q', argv[++i]});
        else
            break;
    }
    if (i >= argc) {
        std::fprintf(stderr,
                     "usage: pty-drive [--rows R] [--cols C] [--timeout S] "
                     "[--wait TEXT|--type KEYS|--mark NAME|--quiet MS]... -- PROGRAM ARG...\n");
        return 2;
    }
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    int master = -1;
    const auto start = Clock::now();
    pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        std::perror("forkpty");
        return 2;
    }
    if (pid == 0) {
        ::execvp(argv[i], argv + i);
        std::perror(argv[i]);
        _exit(127);
    }
    std::string shown;
    std::size_t seen = 0;
    bool output_open = true;
    // False when nothing came within the time.
    auto read_some = [&](int ms) {
        pollfd p{master, POLLIN, 0};
        if (!output_open || ::poll(&p, 1, ms) <= 0) return false;
        char buffer[65536];
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0)
            shown.append(buffer, static_cast<std::size_t>(n));
        else
            output_open = false;
        return n > 0;
    };
    auto keep_log = [&] {
        if (log.empty()) return;
        if (std::FILE* f = std::fopen(log.c_str(), "wb")) {
            std::fwrite(shown.data(), 1, shown.size(), f);
            std::fclose(f);
        }
    };
    auto fail = [&](const char* what, const std::string& text) {
        keep_log();
        std::fprintf(stderr, "pty-drive: %s \"%s\" did not come; the last shown:\n%s\n", what,
                     text.c_str(),
                     shown.substr(shown.size() > 2000 ? shown.size() - 2000 : 0).c_str());
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return 1;
    };
    for (const Step& s : steps) {
        if (s.kind == 'm') {
            std::printf("%s %.6f\n", s.text.c_str(), seconds_since(start));
        } else if (s.kind == 'q') {
            while (read_some(std::atoi(s.text.c_str())))
                if (seconds_since(start) > timeout) return fail("quiet after", s.text);
        } else if (s.kind == 't') {
            // A long run of keys goes in as the program takes it, with what it shows read
            // meanwhile, so that neither side waits on the other's full buffer.
            const int blocking = ::fcntl(master, F_GETFL);
            ::fcntl(master, F_SETFL, blocking | O_NONBLOCK);
            std::size_t typed = 0;
            while (typed < s.text.size()) {
                pollfd p{master, POLLIN | POLLOUT, 0};
                if (::poll(&p, 1, 100) < 0 || seconds_since(start) > timeout)
                    return fail("typing", s.text);
                if (p.revents & POLLIN) read_some(0);
                if (p.revents & POLLOUT) {
                    const ssize_t n = ::write(master, s.text.data() + typed,
                                              std::min<std::size_t>(s.text.size() - typed, 512));
                    if (n > 0)
                        typed += static_cast<std::size_t>(n);
                    else if (errno != EAGAIN)
                        return fail("typing", s.text);
                } else if (p.revents & (POLLHUP | POLLERR)) {
                    return fail("typing", s.text);
                }
            }
            ::fcntl(master, F_SETFL, blocking);
        } else {
            for (;;) {
                std::size_t at = shown.find(s.text, seen);
                if (at != std::string::npos) {
                    seen = at + s.text.size();
                    break;
                }
                if (!output_open || seconds_since(start) > timeout) return fail("text", s.text);
                read_some(50);
            }
        }
    }
    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (seconds_since(start) > timeout) return fail("end of", argv[i]);
        read_some(10);
        if (!output_open) ::usleep(1000);
    }
    std::printf("end %.6f\n", seconds_since(start));
    keep_log();
    ::close(master);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
