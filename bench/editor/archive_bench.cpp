// The V command on ZIP and LHARC archives of 1,000 to 20,000 members (the pager answered
// with "=" so that the listing runs through), and the walk alone without the screen.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "archive/walkers.h"
#include "areas/area.h"
#include "config/settings.h"
#include "editor/archive_layouts.h"
#include "editor/commands/archive_view.h"
#include "editor/editor_metrics.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "editor/listing/listing.h"
#include "runtime/run_state.h"
#include "term/display.h"
#include "term/headless_display.h"

namespace {

namespace fs = std::filesystem;
using tk::test::LayoutMember;

// Measures listing an archive's members in two ways: through the editor's view command on a
// headless screen, and through the bare walkers with a visitor that counts. Both draw on one cache
// of generated archives, keyed by kind and size, which also writes each archive to disk for the
// command to open. The walkers read the cached bytes from memory, so their times hold no file
// access. The display must be set up before the screen metrics are computed, since these are taken
// from its size.
void headless_display(tk::EditorSession& session) {
    // "More?": no further stops.
    tk::use_headless_display([]() -> int { return '='; });
    tk::settings().date_format = "mm-dd-yy";
    session.metrics = tk::compute_screen_metrics(tk::run_state(), tk::screen().last_row,
                                                 tk::screen().last_col, tk::settings().date_format);
}

// Seven digits keep the names distinct and in 8.3 form: i = 12 gives F0000012.TXT.
std::vector<LayoutMember> members(int n) {
    std::vector<LayoutMember> list;
    for (int i = 0; i < n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%07d.TXT", i);
        list.push_back({name, 1000, 400, tk::test::dos_date(1991, 5, 1), tk::test::dos_time(10, 0),
                        static_cast<std::uint32_t>(i), 2});
    }
    return list;
}

const fs::path& bench_dir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / "tk-bench-archives";
        fs::create_directories(d);
        // The handler takes no captures, as atexit accepts a plain function, so it builds the path
        // again.
        std::atexit([] { fs::remove_all(fs::temp_directory_path() / "tk-bench-archives"); });
        return d;
    }();
    return dir;
}

// A kind other than "zip" is named as LHARC: 1,000 members give Z1000.ZIP or L1000.LZH.
std::string archive_name(const std::string& kind, int n) {
    return (kind == "zip" ? "Z" : "L") + std::to_string(n) + (kind == "zip" ? ".ZIP" : ".LZH");
}

// The archive of n members in the bench folder, made once; its bytes.
const std::string& archive(const std::string& kind, int n) {
    // References handed out stay valid while more archives are added, since a std::map does not
    // move its elements.
    static std::map<std::string, std::string> made;
    const std::string name = archive_name(kind, n);
    auto it = made.find(name);
    if (it != made.end()) return it->second;
    std::string bytes =
        kind == "zip" ? tk::test::zip_layout(members(n)) : tk::test::lharc_layout(members(n), 2);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a caller opens it.
    std::ofstream(bench_dir() / name, std::ios::binary) << bytes;
    return made[name] = bytes;
}

void view(tk::EditorSession& session, benchmark::State& state, const std::string& kind) {
    headless_display(session);
    const int n = static_cast<int>(state.range(0));
    // Called for the file it writes; the returned bytes are not needed here.
    archive(kind, n);
    // Static because the session belongs to the caller and still points to the area after this
    // function returns.
    static tk::Area area;
    area.number = 1;
    area.directory = bench_dir().string();
    session.editor = tk::EditorState{};
    session.editor.area = &area;
    session.listing.clear();
    tk::ListingLine& line = session.listing.append_line();
    line.flags = tk::LINE_FILE;
    line.name = archive_name(kind, n);
    for (auto _ : state)
        if (tk::view_archive(session) != 0) state.SkipWithError("the archive was not listed");
    state.SetItemsProcessed(state.iterations() * n);
    // Gives the size to the linear fit asked for with oN; a large fit error would show that time
    // does not grow in step with the member count.
    state.SetComplexityN(n);
    session.listing.clear();
}

void BM_ViewZip(benchmark::State& state) {
    tk::EditorSession session;
    view(session, state, "zip");
}
void BM_ViewLharc(benchmark::State& state) {
    tk::EditorSession session;
    view(session, state, "lharc");
}
BENCHMARK(BM_ViewZip)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ViewLharc)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The count is raised before it is compared, so member() returns true from the first member on.
class Count : public tk::MemberVisitor {
  public:
    bool member(const tk::ArchiveMember&) override { return ++n > 0; }
    long n = 0;
};

void walk(benchmark::State& state, const std::string& kind) {
    const int n = static_cast<int>(state.range(0));
    // Built outside the timed loop, so neither making the archive nor setting up the source is
    // measured.
    const tk::MemorySource src(archive(kind, n));
    for (auto _ : state) {
        Count c;
        if (kind == "zip")
            tk::walk_zip(src, c);
        else
            tk::walk_lharc(src, c);
        // Using the count keeps the compiler from dropping the walk as having no effect.
        benchmark::DoNotOptimize(c.n);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
void BM_WalkZip(benchmark::State& state) {
    walk(state, "zip");
}
void BM_WalkLharc(benchmark::State& state) {
    walk(state, "lharc");
}
BENCHMARK(BM_WalkZip)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_WalkLharc)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

}  // namespace
BENCHMARK_MAIN();
