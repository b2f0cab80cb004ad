// The console on a pseudo-terminal, in a child process that makes it its controlling
// terminal: raw while running, cooked for a child program, restored at the end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "host/screen/console.h"
#include "host/screen/keyboard.h"
#include "host/screen/terminal_screen.h"
#include "test_support/child_run.h"
#include "test_support/terminal_settings.h"

namespace tk::host {
namespace {

using test::same_terminal_settings;
using test::terminal_settings;

// Forks a child whose controlling terminal, standard input and output are the
// pseudo-terminal; the child runs `body` and exits with its result.
template <class Body>
pid_t start_on_pty(int slave, Body body) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        std::exit(body());
    }
    return pid;
}

int exit_status(pid_t pid) {
    int status = test::wait_child(pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs `body` on the pseudo-terminal; its exit status.
template <class Body>
int on_pty(int slave, Body body) {
    return exit_status(start_on_pty(slave, body));
}

TEST(ConsolePty, RawForTheRunCookedForAChildProgramRestoredByExit) {
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const termios before = terminal_settings(slave);
    int failed_step = on_pty(slave, [&before] {
        console_raw_begin();
        termios raw = terminal_settings(0);
        if (raw.c_lflag & (ICANON | ECHO | ISIG)) return 1;
        if (raw.c_iflag & (ICRNL | IXON)) return 2;
        console_suspend();
        if (!same_terminal_settings(terminal_settings(0), before)) return 3;
        ::raise(SIGCONT);  // the child program was stopped and continued
        if (!same_terminal_settings(terminal_settings(0), before)) return 7;
        console_resume();
        if (terminal_settings(0).c_lflag & ICANON) return 4;
        if (!console_take_redraw()) return 5;  // the screen must be drawn again
        if (console_take_redraw()) return 6;
        return 0;  // std::exit: the terminal is put back on the way out
    });
    EXPECT_EQ(failed_step, 0);
    EXPECT_TRUE(same_terminal_settings(terminal_settings(slave), before));
    // the screen modes of the run are reset for whoever uses the terminal next
    char buf[256];
    ssize_t n = ::read(master, buf, sizeof buf);
    ASSERT_GT(n, 0);
    EXPECT_NE(std::string(buf, static_cast<std::size_t>(n)).find("\033[0m\033[?25h"),
              std::string::npos);
    ::close(master);
    ::close(slave);
}

// What the terminal shows within the next 100 ms.
std::string read_some(int master) {
    char buf[256];
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) return "";
    ssize_t n = ::read(master, buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
}

std::string read_all(int master) {
    std::string s;
    char buf[4096];
    pollfd p{master, POLLIN, 0};
    while (::poll(&p, 1, 100) > 0) {
        ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;
        s.append(buf, static_cast<std::size_t>(n));
    }
    return s;
}

TEST(ConsolePty, ScreenStandsBackWhileTheConsoleWritesTheTerminal) {
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    int status = on_pty(slave, [] {
        TerminalScreen screen(80, 25);
        install_pc_screen(&screen);
        screen.put_cell(0, 0, 'B', 0x07);  // sent before the console's text
        console_write("\033[2;1Hansi text");
        screen.set_cursor_shape(0x26, 7);
        screen.flush();
        console_write("|");
        screen.put_cell(0, 0, 'Z', 0x07);  // the screen's turn again
        screen.flush();
        install_pc_screen(nullptr);
        return 0;
    });
    EXPECT_EQ(status, 0);
    std::string shown = read_all(master);
    std::size_t b = shown.find('B'), ansi = shown.find("ansi text"), bar = shown.find('|');
    ASSERT_NE(ansi, std::string::npos) << shown;
    EXPECT_LT(b, ansi);
    EXPECT_EQ(shown.substr(ansi, bar - ansi), "ansi text\033[?25l");
    std::string after = shown.substr(bar);
    EXPECT_NE(after.find("\033[2J"), std::string::npos);
    EXPECT_NE(after.find('Z'), std::string::npos);
    ::close(master);
    ::close(slave);
}

TEST(ConsolePty, CursorPositionReportKeepsKeysTypedMeanwhile) {
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    pid_t pid = start_on_pty(slave, [] {
        console_raw_begin();
        int row = -1, col = -1;
        if (!console_cursor_position(row, col)) return 1;
        if (row != 12 || col != 72) return 2;
        if (read_key() != 'a' || read_key() != KEY_UP) return 3;
        return 0;
    });
    std::string asked;
    for (int tries = 0; tries < 20 && asked.find("\033[6n") == std::string::npos; ++tries)
        asked += read_some(master);
    const char reply[] = "a\033[13;73R\033[A";  // a key typed before the report, one after
    ASSERT_GT(::write(master, reply, sizeof reply - 1), 0);
    EXPECT_EQ(exit_status(pid), 0);
    ::close(master);
    ::close(slave);
}

}  // namespace
}  // namespace tk::host
