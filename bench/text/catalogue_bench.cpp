// Cost of fetching catalogue texts: the first and the last entry of the linear scan, and a
// formatted entry with a section and two arguments.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "text/catalogue.h"
#include "text/dates.h"

namespace {

void BM_LiteralFirstEntry(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(tk::msg_text(0x002B));
}
BENCHMARK(BM_LiteralFirstEntry);

void BM_LiteralLastEntry(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(tk::msg_text(0x14AA));
}
BENCHMARK(BM_LiteralLastEntry);

void BM_FormattedEntry(benchmark::State& state) {
    const std::int16_t area = 1234;
    for (auto _ : state)
        benchmark::DoNotOptimize(tk::msg_text(0x1498, {&area, "C:\\FILES\\UPLOADS\\NEW"}));
}
BENCHMARK(BM_FormattedEntry);

void BM_FileDateWithMonthName(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(tk::file_date_text(0x16AC, "dd mmm yyyy"));
}
BENCHMARK(BM_FileDateWithMonthName);

}  // namespace

BENCHMARK_MAIN();
