// Loading an area (FILES.BBS, directory lookups, orphan search) of 1,000 to 50,000 entries,
// and single keypresses (page down, go to bottom, tag) on listings of those lengths.
// `bench_editor --page-downs LINES COUNT` presses page down COUNT times on a listing of
// LINES lines and ends, for counting the instructions of one key under callgrind.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <system_error>

#include "areas/area.h"
#include "config/settings.h"
#include "editor/commands/line_commands.h"
#include "editor/editor_metrics.h"
#include "editor/editor_screen.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "editor/listing/files_bbs_io.h"
#include "editor/listing/listing.h"
#include "runtime/run_state.h"
#include "term/display.h"
#include "term/headless_display.h"

namespace {

namespace fs = std::filesystem;

void headless_display(tk::EditorSession& session) {
    tk::use_headless_display([]() -> int { return 'q'; });
    tk::settings().date_format = "mm-dd-yy";
    session.metrics = tk::compute_screen_metrics(tk::run_state(), tk::screen().last_row,
                                                 tk::screen().last_col, tk::settings().date_format);
}

std::string file_name(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%07d.ZIP", i);
    return name;
}

// The fixture folders of one run, in a folder of their own under the temp folder that goes
// when the run ends.
class FixtureRoot {
  public:
    FixtureRoot() {
        std::string pattern = (fs::temp_directory_path() / "tk-bench-editor-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~FixtureRoot() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    FixtureRoot(const FixtureRoot&) = delete;
    FixtureRoot& operator=(const FixtureRoot&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

const fs::path& fixture_root() {
    static FixtureRoot root;
    return root.path();
}

// An area directory with n files, n - n/100 of them listed in FILES.BBS (the rest are
// orphans), one wildcard entry and a comment every 50 lines. Made once per size.
tk::Area& area_of(int n) {
    static std::map<int, tk::Area> areas;
    if (auto it = areas.find(n); it != areas.end()) return it->second;
    const fs::path dir = fixture_root() / ("area-" + std::to_string(n));
    {
        fs::create_directories(dir);
        std::ofstream list(dir / "FILES.BBS", std::ios::binary);
        list << "F00000*.ZIP Wildcard entry\r\n";
        for (int i = 0; i < n; ++i) {
            std::ofstream(dir / file_name(i)) << "x";
            if (i % 50 == 0) list << "  ---- section " << i << " ----\r\n";
            if (i % 100 != 99) list << file_name(i) << " Description of file " << i << "\r\n";
        }
    }
    tk::Area& area = areas[n];
    area.number = 1;
    area.directory = dir.string();
    area.files_bbs = (dir / "FILES.BBS").string();
    area.flags = tk::AREA_DIR_EXISTS | tk::AREA_CHECKED | tk::AREA_FILES_BBS;
    return area;
}

void BM_LoadArea(benchmark::State& state) {
    tk::EditorSession session;
    headless_display(session);
    tk::Area& area = area_of(static_cast<int>(state.range(0)));
    session.editor.area = &area;
    for (auto _ : state) {
        session.listing.clear();
        tk::read_files_bbs(session, area);
        benchmark::DoNotOptimize(session.listing.count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    session.listing.clear();
}
BENCHMARK(BM_LoadArea)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The yardstick for loading: `ls -l` over the same directory, in the same run.
void BM_LsLong(benchmark::State& state) {
    const tk::Area& area = area_of(static_cast<int>(state.range(0)));
    const std::string command = "ls -l '" + area.directory + "' > /dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_LsLong)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A listing of n entries in memory, shown from its top.
void listing_of(tk::EditorSession& session, int n) {
    headless_display(session);
    static tk::Area area;
    area.number = 1;
    area.directory = "C:\\BENCH";
    session.editor = tk::EditorState{};
    session.editor.area = &area;
    session.listing.clear();
    for (int i = 0; i < n; ++i) {
        tk::ListingLine& line = session.listing.append_line();
        line.flags = tk::LINE_FILE;
        line.name = file_name(i);
        line.description = "Description of file " + std::to_string(i);
        line.size = i;
    }
    tk::go_top(session);
}

template <void (*press)(tk::EditorSession&)>
void BM_Key(benchmark::State& state) {
    tk::EditorSession session;
    listing_of(session, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        press(session);
        session.listing.line_at(session.editor.current);
        tk::show_line_number(session);
    }
    session.listing.clear();
}

void page_down_wrapping(tk::EditorSession& session) {
    if (session.editor.current >= session.listing.count() - 1) tk::go_top(session);
    tk::page_down(session);
}

void tag_wrapping(tk::EditorSession& session) {
    if (session.editor.current >= session.listing.count() - 1) tk::go_top(session);
    tk::tag_line(session);
}

BENCHMARK(BM_Key<page_down_wrapping>)->Name("BM_PageDown")->Arg(1000)->Arg(10000)->Arg(50000);
BENCHMARK(BM_Key<tk::go_bottom>)->Name("BM_GoBottom")->Arg(1000)->Arg(10000)->Arg(50000);
BENCHMARK(BM_Key<tag_wrapping>)->Name("BM_Tag")->Arg(1000)->Arg(10000)->Arg(50000);

}  // namespace

int main(int argc, char** argv) {
    tk::EditorSession session;
    if (argc == 4 && std::string_view(argv[1]) == "--page-downs") {
        listing_of(session, std::atoi(argv[2]));
        for (int i = std::atoi(argv[3]); i > 0; --i)
            page_down_wrapping(session);
        session.listing.clear();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
