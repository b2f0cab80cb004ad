// The real tarn-kel run in a child process: on a new pseudo-terminal (80 x 25 unless asked) that is
// its controlling terminal (the sysop's console), or without one with standard error collected; the
// caller's line, if any, handed over as descriptor 3 or as standard input and output. Keys are
// typed into the terminal, what it shows is collected, and every wait is bounded.
#pragma once
#include <sys/types.h>
#include <sys/wait.h>  // the status wait_end gives
#include <termios.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tk::test {

// The options of a run at the console on a BBS laid out in `root`: drive C is `root`, and
// the run starts there.
struct RunOptions;
RunOptions run_on_bbs(const std::string& root);

struct RunOptions {
    std::vector<std::string> args;  // after the program name
    // Set in the child, after TERM=xterm-256color and LC_ALL=C.UTF-8.
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> unset_env;  // removed in the child
    std::string directory;               // working folder ("" = the test's)
    std::string binary;                  // "" = tarn_kel_binary()
    bool local_terminal = true;          // standard input, output and error on the pseudo-terminal
    int rows = 25, cols = 80;            // the pseudo-terminal's size
    int line_fd = -1;                    // the caller's line, handed over as descriptor 3
    bool line_on_stdio = false;          // the line is standard input and output instead
};

class ProgramRun {
  public:
    explicit ProgramRun(const RunOptions& options);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Reads until `text` has been shown since the last call that found its text (or since
    // the start), or `seconds` have passed.
    bool wait_for(const std::string& text, int seconds = 10);
    // Reads until `done` holds for everything shown so far, or `seconds` have passed.
    bool wait_until(const std::function<bool(const std::string& shown)>& done, int seconds = 10);

    // Keys typed on the terminal. A short write shows up later as a screen that never comes.
    void type(const std::string& keys);
    void signal(int sig);
    // The terminal window takes a new size (the run gets SIGWINCH).
    void resize(int rows, int cols);

    // Waits for the end and returns the status as waitpid gives it. A run still going after
    // `seconds` is killed and the test fails.
    int wait_end(int seconds = 10);

    // The terminal's settings now and before the run, and whether they agree.
    termios settings() const;
    const termios& before() const { return before_; }
    bool terminal_restored() const;

    // What the terminal showed (standard output and error), or standard error without one.
    const std::string& shown() const { return shown_; }

    // At the area picker of the editor: types the area's number and Enter and waits until
    // the listing is drawn. False when the picker or the listing never came (the test then
    // shows the screen).
    bool open_area(const std::string& number);
    // In the listing: Q saves and leaves it, Q Enter at the picker ends the run; the status as
    // wait_end gives it (-1 when the picker never came back).
    int save_and_end(int seconds = 10);

  private:
    [[noreturn]] void exec_child(const RunOptions& o, const std::string& binary);
    // False when nothing came within the time.
    bool read_some(int timeout_ms);
    void read_until_quiet();
    // Waits up to `timeout_ms` for the child to end, reading meanwhile.
    bool reap(int timeout_ms, int& status);

    int master_ = -1, slave_ = -1;
    int output_ = -1;     // where what the run shows is read: the master or the error pipe
    int err_write_ = -1;  // the child's standard error without a terminal
    pid_t pid_ = -1;
    bool ended_ = false;
    termios before_{};
    std::string shown_;
    std::size_t seen_ = 0;
};

}  // namespace tk::test
