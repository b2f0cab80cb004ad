// The start-up cost of the configuration: parsing the control file, and the cache that
// spares it (a BBS of 256 areas).
#include <benchmark/benchmark.h>

#include "config/control_parser.h"
#include "areas/area_cache.h"
#include "config/param_cache.h"
#include "sample-bbs/sample_bbs.h"

namespace {

// Areas 0 to 255, with paths and descriptions that differ by number. Area 7, for example, gets
// C:\FILES\AREA7 and C:\FILES\AREA7\FILES.BBS.
tk::AreaTable many_areas() {
    tk::AreaTable table;
    for (int n = 0; n < 256; ++n) {
        tk::Area& a = table.find_or_make(static_cast<std::uint16_t>(n));
        a.directory = "C:\\FILES\\AREA" + std::to_string(n);
        a.files_bbs = a.directory + "\\FILES.BBS";
        a.description = "Area number " + std::to_string(n);
        a.flags = tk::AREA_DIR_EXISTS | tk::AREA_FILES_BBS;
    }
    return table;
}

// The text is made once before the loop, so the time covers the parsing and a new Settings for
// each pass, which keeps one pass from building on the results of another. The empty callback
// drops the text handed to it.
void BM_ParseControlFile(benchmark::State& state) {
    std::string text = tk::sample::standard_control_file("1.10");
    for (auto _ : state) {
        tk::Settings s;
        benchmark::DoNotOptimize(tk::parse_control_text(text, s, 1, [](std::string_view) {}));
    }
}
BENCHMARK(BM_ParseControlFile);

// Encodes once, then decodes the same bytes into new, empty objects on each pass. The throughput
// is counted in encoded bytes.
void BM_DecodeCache256Areas(benchmark::State& state) {
    tk::Settings s;
    std::string bytes = tk::encode_cache(s, many_areas());
    for (auto _ : state) {
        tk::Settings out;
        tk::AreaTable areas;
        int count = 0;
        benchmark::DoNotOptimize(tk::decode_cache(bytes, out, areas, count));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeCache256Areas);

// The table is made beforehand; just the encoding and the string it returns are timed.
void BM_EncodeCache256Areas(benchmark::State& state) {
    tk::Settings s;
    tk::AreaTable areas = many_areas();
    for (auto _ : state)
        benchmark::DoNotOptimize(tk::encode_cache(s, areas));
}
BENCHMARK(BM_EncodeCache256Areas);

}  // namespace

BENCHMARK_MAIN();
