// The message printer drawing one editor listing line, under each local output.
#include <benchmark/benchmark.h>

#include "term/display.h"
#include "test_support/term_fake_devices.h"

namespace {

// The benchmark argument holds the local display flags; the remote side stays 0, so nothing is
// sent to a caller.
void print_listing_lines(benchmark::State& state) {
    tk::test::FakePcScreen pc;
    // The fake console's state is static and outlives a run, so it is reset before its devices are
    // handed to the display.
    tk::test::FakeConsole::reset();
    tk::init_display(tk::test::FakeConsole::devices(pc));
    if (!tk::select_display(0, static_cast<std::uint16_t>(state.range(0)))) {
        state.SkipWithError("the display could not be selected");
        return;
    }
    int row = 0;
    for (auto _ : state) {
        tk::display().move_to(row, 0);
        tk::screen_print("%s%-12s %s%8ld %s%s%s", "\x16\x01\x1E", "TARNKEL.ZIP", "\x16\x01\x0B",
                         123456L, "\x16\x01\x0F", "12-20-26 ",
                         "The file area manager for the Tarn BBS, version 0.97");
        // Rows run from 0 to 23 and then start again at 0.
        row = (row + 1) % 24;
        // Emptied after each line, or the captured output would pile up over the iterations.
        tk::test::FakeConsole::output.clear();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(print_listing_lines)
    ->ArgName("flags")
    ->Arg(tk::DISP_BIOS | tk::DISP_COLOUR)
    ->Arg(tk::DISP_DIRECT | tk::DISP_COLOUR)
    ->Arg(tk::DISP_ANSI | tk::DISP_COLOUR);

}  // namespace

BENCHMARK_MAIN();
