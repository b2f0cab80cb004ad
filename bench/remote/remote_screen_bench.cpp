// A full editor screen sent to a remote caller over a socket pair, under remote ANSI and
// remote AVATAR: time per screen, and the bytes and writes (round trips to the line) it
// takes, as counters.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "term/display.h"
#include "term/fossil.h"
#include "test_support/remote_peer.h"
#include "test_support/term_fake_devices.h"

namespace {

constexpr char STATUS_COLOUR[] = "\x16\x01\x2F";
constexpr char NAME_COLOUR[] = "\x16\x01\x1E";
constexpr char TEXT_COLOUR[] = "\x16\x01\x03";
constexpr char CURRENT_COLOUR[] = "\x16\x01\x34";

// The editor's screen on 80 x 25: the status bar, the window of listing lines (page =
// last row - 11 gives 14 of them), the prompt rows and the help lines.
void draw_editor_screen() {
    tk::DisplayDriver& d = tk::display();
    d.clear_screen();
    d.move_clear_eol(0, 0);
    tk::screen_print("%s Area 12: Uploads from callers %38s", STATUS_COLOUR, "Lines 1-14 of 213 ");
    for (int row = 0; row < 14; ++row) {
        d.move_clear_eol(row + 2, 0);
        tk::screen_print("%s%-12s %s%8ld 12-20-26 %s%-46.46s",
                         row == 3 ? CURRENT_COLOUR : NAME_COLOUR, "TARNKEL.ZIP", TEXT_COLOUR,
                         123456L * (row + 1), TEXT_COLOUR,
                         "The file area manager for the Tarn BBS, version 0.97 for DOS");
    }
    for (int row = 17; row < 23; ++row) {
        d.move_clear_eol(row, 0);
        tk::screen_print(
            "%sT%sag  %sE%sdit  %sD%selete  %sC%sopy  %sM%sove  %sK%sill  %sS%sort  "
            "%sF%sind  %sQ%suit",
            NAME_COLOUR, TEXT_COLOUR, NAME_COLOUR, TEXT_COLOUR, NAME_COLOUR, TEXT_COLOUR,
            NAME_COLOUR, TEXT_COLOUR, NAME_COLOUR, TEXT_COLOUR, NAME_COLOUR, TEXT_COLOUR,
            NAME_COLOUR, TEXT_COLOUR, NAME_COLOUR, TEXT_COLOUR, NAME_COLOUR, TEXT_COLOUR);
    }
    d.move_clear_eol(23, 0);
    d.move_to(5, 0);
}

// The caller reads everything as it comes, as a terminal does.
class Reader {
  public:
    explicit Reader(int fd) : thread_([this, fd] { run(fd); }) {}
    ~Reader() {
        stop_ = true;
        thread_.join();
    }

  private:
    void run(int fd) {
        char buf[65536];
        pollfd p{fd, POLLIN, 0};
        while (!stop_)
            if (::poll(&p, 1, 10) > 0 && ::read(fd, buf, sizeof buf) <= 0) return;
    }
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void remote_editor_screen(benchmark::State& state, std::uint16_t output) {
    tk::test::FakePcScreen pc;
    tk::test::FakeConsole::reset();
    tk::init_display(tk::test::FakeConsole::devices(pc));
    tk::test::SocketPeer peer;
    Reader reader(peer.caller_fd());
    if (!tk::fossil_open(peer.link(), tk::LocalSide{false, false})) {
        state.SkipWithError("the link cannot be opened");
        return;
    }
    if (!tk::select_display(static_cast<std::uint16_t>(tk::DISP_REMOTE | tk::DISP_COLOUR | output),
                            0)) {
        state.SkipWithError("the display could not be selected");
        return;
    }
    const tk::host::LinkStats& stats = tk::fossil_link()->stats();
    std::uint64_t bytes = 0, writes = 0, screens = 0;
    for (auto _ : state) {
        const std::uint64_t bytes_before = stats.bytes_sent, writes_before = stats.writes;
        draw_editor_screen();
        bytes += stats.bytes_sent - bytes_before;
        writes += stats.writes - writes_before;
        ++screens;
    }
    state.counters["bytes_per_screen"] = static_cast<double>(bytes) / static_cast<double>(screens);
    state.counters["writes_per_screen"] =
        static_cast<double>(writes) / static_cast<double>(screens);
}

BENCHMARK_CAPTURE(remote_editor_screen, ansi, tk::DISP_ANSI);
BENCHMARK_CAPTURE(remote_editor_screen, avatar, tk::DISP_AVATAR);

}  // namespace

BENCHMARK_MAIN();
