// The renderer on an editor-like screen: a full redraw in which one listing line changed
// (moving the current line), and a first draw of a screen in many colours.
#include <benchmark/benchmark.h>

#include <string>

#include "host/screen/terminal_screen.h"

namespace {

void draw_editor(tk::host::PcScreen& s, int current) {
    for (int r = 0; r < 25; ++r) {
        std::uint8_t attr = r == current ? 0x1F : static_cast<std::uint8_t>(0x07 + (r % 3));
        for (int c = 0; c < 80; ++c)
            s.put_cell(r, c, static_cast<std::uint8_t>('A' + (r + c) % 26), attr);
    }
}

void BM_RedrawWithOneLineMoved(benchmark::State& state) {
    std::string out;
    tk::host::TerminalScreen screen(80, 25, &out);
    draw_editor(screen, 0);
    screen.flush();
    int current = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        out.clear();
        current = (current + 1) % 25;
        draw_editor(screen, current);
        screen.flush();
        bytes += out.size();
    }
    state.counters["bytes_per_redraw"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RedrawWithOneLineMoved);

void BM_FirstDraw(benchmark::State& state) {
    std::string out;
    for (auto _ : state) {
        out.clear();
        tk::host::TerminalScreen screen(80, 25, &out);
        draw_editor(screen, 3);
        screen.flush();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_FirstDraw);

}  // namespace

BENCHMARK_MAIN();
