#include "host/screen/console.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/cp437.h"
#include "host/screen/keyboard.h"
#include "host/screen/pc_screen.h"

namespace tk::host {
namespace {

// Everything the signal handlers touch is set up before they are installed and read
// with async-signal-safe calls only.
struct ConsoleState {
    termios saved{};
    termios raw{};
    volatile std::sig_atomic_t have_saved = 0;  // saved holds the settings at start
    volatile std::sig_atomic_t raw_active = 0;  // the terminal is in raw mode now
    volatile std::sig_atomic_t output_is_tty = 0;
    volatile std::sig_atomic_t redraw = 0;
    // Raw mode is the run's state (not restored at the end, not handed to a child).
    volatile std::sig_atomic_t raw_wanted = 0;
    volatile std::sig_atomic_t* break_flag = nullptr;
    bool handlers_installed = false;
    bool written_directly = false;
    struct sigaction int_before_suspend = {};
    struct sigaction quit_before_suspend = {};
    std::string* capture = nullptr;
    // The alternate screen's sequences, kept where a signal handler can send them.
    char alt_enter[64] = {};
    char alt_exit[64] = {};
    std::size_t alt_enter_len = 0, alt_exit_len = 0;
    volatile std::sig_atomic_t alt_wanted = 0;  // the run draws on the alternate screen
    volatile std::sig_atomic_t alt_active = 0;  // the terminal shows it now
};

ConsoleState& state() {
    static ConsoleState s;
    return s;
}

}  // namespace

void reset_console_state() {
    ConsoleState& s = state();
    s.saved = termios{};
    s.raw = termios{};
    s.have_saved = 0;
    s.raw_active = 0;
    s.output_is_tty = 0;
    s.redraw = 0;
    s.raw_wanted = 0;
    s.break_flag = nullptr;
    s.handlers_installed = false;
    s.written_directly = false;
    s.int_before_suspend = {};
    s.quit_before_suspend = {};
    s.capture = nullptr;
    for (char& c : s.alt_enter)
        c = '\0';
    for (char& c : s.alt_exit)
        c = '\0';
    s.alt_enter_len = s.alt_exit_len = 0;
    s.alt_wanted = 0;
    s.alt_active = 0;
}

namespace {

constexpr char kResetScreenModes[] = "\033[0m\033[?25h";
constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void write_all(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        data += w;
        n -= static_cast<std::size_t>(w);
    }
}

void leave_alternate_now() {
    ConsoleState& s = state();
    if (!s.alt_active) return;
    s.alt_active = 0;
    write_all(STDOUT_FILENO, s.alt_exit, s.alt_exit_len);
}

// Async-signal-safe: puts back the settings and modes of start.
void restore_now() {
    ConsoleState& s = state();
    leave_alternate_now();
    if (s.raw_active && s.have_saved) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &s.saved);
    if (s.raw_active && s.output_is_tty)
        write_all(STDOUT_FILENO, kResetScreenModes, sizeof kResetScreenModes - 1);
    s.raw_active = 0;
}

void apply_raw() {
    ConsoleState& s = state();
    if (s.have_saved) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &s.raw);
    s.raw_active = 1;
}

void reraise(int sig) {
    int saved_errno = errno;
    restore_now();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    errno = saved_errno;
}

void on_termination(int sig) {
    if (sig == SIGINT && state().break_flag) {
        *state().break_flag = 1;
        return;
    }
    reraise(sig);
}

void on_crash(int sig) {
    reraise(sig);
}

void on_winch(int) {
    state().redraw = 1;
}

void install_handler(int sig, void (*handler)(int));

void on_stop(int sig) {
    reraise(sig);  // stops here until SIGCONT
}

void on_continue(int) {
    int saved_errno = errno;
    ConsoleState& s = state();
    if (s.raw_wanted) apply_raw();
    if (s.alt_wanted && !s.alt_active) {
        write_all(STDOUT_FILENO, s.alt_enter, s.alt_enter_len);
        s.alt_active = 1;
    }
    s.redraw = 1;
    install_handler(SIGTSTP, on_stop);
    errno = saved_errno;
}

void install_handler(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(sig, &sa, nullptr);
}

bool ignored_at_start(int sig) {
    struct sigaction old {};
    ::sigaction(sig, nullptr, &old);
    return old.sa_handler == SIG_IGN;
}

void install_handlers() {
    ConsoleState& s = state();
    if (s.handlers_installed) return;
    s.handlers_installed = true;
    std::atexit(console_restore);
    for (int sig : kTerminationSignals)
        if (!ignored_at_start(sig)) install_handler(sig, on_termination);
    for (int sig : kCrashSignals)
        install_handler(sig, on_crash);
    install_handler(SIGWINCH, on_winch);
    if (!ignored_at_start(SIGTSTP)) install_handler(SIGTSTP, on_stop);
    install_handler(SIGCONT, on_continue);
}

// ISIG on or off in the raw settings (on while a listing takes ^C as a break).
void set_raw_signals(bool on) {
    ConsoleState& s = state();
    if (on)
        s.raw.c_lflag |= ISIG;
    else
        s.raw.c_lflag &= ~ISIG;
    if (s.raw_active) apply_raw();
}

// The first "ESC [ row ; col R" in `in`: 0-based place and the bytes it spans.
bool find_cursor_report(const std::string& in, int& row, int& col, std::size_t& begin,
                        std::size_t& end) {
    for (std::size_t at = in.find("\033["); at != std::string::npos;
         at = in.find("\033[", at + 1)) {
        int values[2] = {0, 0};
        std::size_t i = at + 2;
        bool ok = true;
        for (int v = 0; v < 2 && ok; ++v) {
            std::size_t digits = 0;
            while (i < in.size() && in[i] >= '0' && in[i] <= '9' && digits < 5) {
                values[v] = values[v] * 10 + (in[i++] - '0');
                ++digits;
            }
            ok = digits > 0 && i < in.size() && in[i] == (v == 0 ? ';' : 'R');
            ++i;
        }
        if (!ok) continue;
        row = values[0] - 1;
        col = values[1] - 1;
        begin = at;
        end = i;
        return true;
    }
    return false;
}

}  // namespace

bool stdout_is_terminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

void console_raw_begin() {
    ConsoleState& s = state();
    s.output_is_tty = stdout_is_terminal();
    if (::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &s.saved) == 0) {
        s.raw = s.saved;
        // Keys arrive byte by byte, unechoed, ^C and ^Z as keys; output keeps its
        // line-end processing so that stray text stays readable.
        s.raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
        s.raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        s.raw.c_cflag &= ~(CSIZE | PARENB);
        s.raw.c_cflag |= CS8;
        s.raw.c_cc[VMIN] = 1;
        s.raw.c_cc[VTIME] = 0;
        s.have_saved = 1;
    }
    if (!s.have_saved && !s.output_is_tty) return;
    install_handlers();
    s.raw_wanted = 1;
    apply_raw();
}

void console_restore() {
    std::fflush(stdout);
    state().raw_wanted = 0;
    restore_now();
}

// The child shares the terminal: ^C and ^\ typed there are its business, not ours.
void console_suspend() {
    ConsoleState& s = state();
    console_restore();
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    ::sigaction(SIGINT, &ign, &s.int_before_suspend);
    ::sigaction(SIGQUIT, &ign, &s.quit_before_suspend);
}

void console_resume() {
    ConsoleState& s = state();
    ::sigaction(SIGINT, &s.int_before_suspend, nullptr);
    ::sigaction(SIGQUIT, &s.quit_before_suspend, nullptr);
    if (s.have_saved || s.output_is_tty) {
        s.raw_wanted = 1;
        apply_raw();
    }
    if (s.alt_wanted && !s.alt_active) {
        write_all(STDOUT_FILENO, s.alt_enter, s.alt_enter_len);
        s.alt_active = 1;
    }
    s.redraw = 1;
}

void console_alternate_begin(std::string_view enter, std::string_view exit) {
    ConsoleState& s = state();
    if (s.capture || !s.output_is_tty || enter.size() >= sizeof s.alt_enter ||
        exit.size() >= sizeof s.alt_exit)
        return;
    std::fflush(stdout);
    std::memcpy(s.alt_enter, enter.data(), enter.size());
    s.alt_enter_len = enter.size();
    std::memcpy(s.alt_exit, exit.data(), exit.size());
    s.alt_exit_len = exit.size();
    write_all(STDOUT_FILENO, s.alt_enter, s.alt_enter_len);
    s.alt_active = 1;
    s.alt_wanted = 1;
}

void console_alternate_end() {
    ConsoleState& s = state();
    std::fflush(stdout);
    s.alt_wanted = 0;
    leave_alternate_now();
}

void terminal_size(int& cols, int& rows) {
    cols = 80;
    rows = 25;
    winsize ws{};
    if ((::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 ||
         ::ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) == 0) &&
        ws.ws_col > 0 && ws.ws_row > 0) {
        cols = ws.ws_col;
        rows = ws.ws_row;
    }
}

void console_write(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 16);
    // A terminal in raw mode needs the CR; a file or pipe gets text lines.
    const bool terminal = state().capture || stdout_is_terminal();
    for (char c : bytes) {
        unsigned char b = static_cast<unsigned char>(c);
        if (b == '\n')
            out += terminal ? "\r\n" : "\n";
        else if (b >= 0x80)
            out += cp437_utf8(b);
        else
            out += c;
    }
    if (state().capture) {
        *state().capture += out;
    } else {
        flush_pc_screen();
        std::fwrite(out.data(), 1, out.size(), stdout);
        state().written_directly = true;
    }
}

bool console_take_direct_output() {
    bool written = state().written_directly;
    state().written_directly = false;
    return written;
}

void console_flush() {
    if (!state().capture) std::fflush(stdout);
}

bool error_output_is_terminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

void error_output_line(std::string_view text) {
    flush_pc_screen();
    std::fflush(stdout);
    std::string line(text);
    line += error_output_is_terminal() ? "\r\n" : "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

bool console_cursor_position(int& row, int& col) {
    if (state().capture || ::isatty(STDIN_FILENO) != 1 || !stdout_is_terminal()) return false;
    std::fflush(stdout);
    write_all(STDOUT_FILENO, "\033[6n", 4);
    std::string got;
    for (int waits = 0; waits < 10; ++waits) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (::poll(&p, 1, 25) <= 0) continue;
        char buf[64];
        ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
        std::size_t begin = 0, end = 0;
        if (find_cursor_report(got, row, col, begin, end)) {
            keyboard_push_input(std::string_view(got).substr(0, begin));
            keyboard_push_input(std::string_view(got).substr(end));
            return true;
        }
    }
    keyboard_push_input(got);
    return false;
}

void console_capture(std::string* sink) {
    state().capture = sink;
}

void console_break_begin(volatile std::sig_atomic_t* flag) {
    ConsoleState& s = state();
    s.break_flag = flag;
    install_handler(SIGINT, on_termination);
    set_raw_signals(true);
}

void console_break_end() {
    ConsoleState& s = state();
    set_raw_signals(false);
    s.break_flag = nullptr;
    if (!s.handlers_installed) std::signal(SIGINT, SIG_DFL);
}

bool console_take_redraw() {
    ConsoleState& s = state();
    if (!s.redraw) return false;
    s.redraw = 0;
    return true;
}

}  // namespace tk::host
