// The editor's commands that work across a whole listing, run through their keys on a
// headless screen: sort by name (5,000 and 50,000 entries) and by date with a wildcard
// entry, text and name-pattern find on 50,000 lines, and a tagged move of 1,000 files into
// an area whose FILES.BBS has 50,000 lines (with the number of times it was opened).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "areas/area.h"
#include "config/settings.h"
#include "editor/command_loop.h"
#include "editor/commands/copy_move.h"
#include "editor/commands/find_text.h"
#include "editor/commands/sort_lines.h"
#include "editor/editor_metrics.h"
#include "editor/editor_screen.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "editor/listing/files_bbs_io.h"
#include "editor/listing/listing.h"
#include "runtime/run_state.h"
#include "term/diagnostics.h"
#include "term/display.h"
#include "term/headless_display.h"

namespace {

namespace fs = std::filesystem;

// Times the editor's sort, find and move commands by playing queued keys to them through a
// headless display. A benchmark prepares a session with a listing, queues the answers in the order
// in which the command will ask for them, then calls the command. The queue is shared by the whole
// program and is not emptied between passes, so keys that one command leaves unread would go to
// the next. Sort and move change what they work on and rebuild it with the timer paused, while the
// find benchmarks load their listing once.
std::deque<int>& keys() {
    static std::deque<int> queue;
    return queue;
}

// The cast keeps bytes above 0x7F from turning into negative key codes.
void type(const std::string& text) {
    for (char c : text)
        keys().push_back(static_cast<unsigned char>(c));
}

void headless_display(tk::EditorSession& session) {
    tk::use_headless_display([]() -> int {
        // An empty queue answers with Escape, so a prompt that was not foreseen gets a key instead
        // of a read from an empty deque.
        if (keys().empty()) return 0x1B;
        const int key = keys().front();
        keys().pop_front();
        return key;
    });
    // Set before the metrics are computed below, as they depend on the date format.
    tk::settings().date_format = "mm-dd-yy";
    tk::settings().option_flags = tk::RIGHTS_ALL;
    tk::settings().operator_level = 0xFF;
    session.metrics = tk::compute_screen_metrics(tk::run_state(), tk::screen().last_row,
                                                 tk::screen().last_col, tk::settings().date_format);
    // Timed messages ("No match found") end at once.
    tk::diagnostics().now_ms = [] {
        // Each reading is 1,000 ms after the last, whatever the real time, so a wait that polls
        // this clock is over after a few readings.
        static std::int64_t ms = 0;
        return ms += 1000;
    };
    tk::diagnostics().sleep_ms = [](int) {};
}

// Zero padding makes the order of names the same as the order of numbers up to 9,999,999: 12 gives
// F0000012.ZIP.
std::string file_name(int i) {
    char name[24];
    std::snprintf(name, sizeof name, "F%07d.ZIP", i);
    return name;
}

tk::Area& area(int number, const fs::path& dir) {
    tk::Area& a = tk::find_or_make_area(static_cast<std::uint16_t>(number));
    a.directory = dir.string();
    // Position of the last path component: for /tmp/tk-bench-move/SOURCE the last slash is at 18,
    // so the offset is 19. Without a slash, rfind gives npos and the sum wraps to 0.
    a.name_offset = static_cast<std::uint16_t>(a.directory.rfind('/') + 1);
    a.files_bbs = (dir / "FILES.BBS").string();
    a.privilege = 0x10;
    a.flags = tk::AREA_DIR_EXISTS | tk::AREA_CHECKED | tk::AREA_FILES_BBS;
    return a;
}

// A listing of n entries in a shuffled order with a comment after every 50th, dated
// over a few years; with `wildcard`, a wildcard entry in the middle.
void shuffled_listing(tk::EditorSession& session, int n, bool wildcard) {
    // Static because the session keeps a pointer to it after this function returns.
    static tk::Area listing_area;
    listing_area.number = 1;
    listing_area.directory = "/nonexistent";
    session.editor = tk::EditorState{};
    session.editor.area = &listing_area;
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        order[static_cast<std::size_t>(i)] = i;
    // Seeded anew on each call, so all passes of one size sort the same starting order.
    std::mt19937 random(42);
    std::shuffle(order.begin(), order.end(), random);
    tk::Listing& lines = session.listing;
    lines.clear();
    for (int k = 0; k < n; ++k) {
        tk::ListingLine& line = lines.append_line();
        // The wildcard takes the place of a file, so the number of entries stays n. At n = 5,000
        // it is entry 2,500, which is not one followed by a comment, so the continue loses none.
        if (wildcard && k == n / 2) {
            line.flags = tk::LINE_FILE | tk::LINE_MISSING | tk::LINE_WILDCARD;
            line.name = "*.ARJ";
            continue;
        }
        const int i = order[static_cast<std::size_t>(k)];
        line.flags = tk::LINE_FILE;
        line.name = file_name(i);
        line.description = "Description of file " + std::to_string(i);
        // Packed as a DOS date: years since 1980 from bit 9, the month from bit 5, then the day.
        // For i = 25 that is year 15, month 2, day 1, or 1 February 1995. The years run from 1990
        // to 2009.
        line.file_date = static_cast<std::uint16_t>(((10 + i % 20) << 9) | (1 + i % 12) << 5 | 1);
        // Comments follow entries 49, 99 and so on, which adds 1,000 lines to 50,000 entries. This
        // comes last in the pass, when the reference to the entry is no longer used.
        if (k % 50 == 49) lines.add_comment_line(lines.count() - 1, "  ---- comment ----");
    }
    tk::go_bottom(session);  // the end question is cancelled with the last line current
}

void sort_listing_by(tk::EditorSession& session, benchmark::State& state, const char* order_keys,
                     bool wildcard) {
    headless_display(session);
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // The last pass left the listing sorted, so it is shuffled again off the clock; otherwise
        // later passes would time input already in order.
        shuffled_listing(session, n, wildcard);
        type("001\r\x1b");
        type(order_keys);
        state.ResumeTiming();
        tk::sort_lines(session);
        benchmark::DoNotOptimize(session.listing.count());
    }
    state.SetItemsProcessed(state.iterations() * n);
    session.listing.clear();
}

void BM_SortByName(benchmark::State& state) {
    tk::EditorSession session;
    sort_listing_by(session, state, "na", false);
}
BENCHMARK(BM_SortByName)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_SortByDateWithAWildcardEntry(benchmark::State& state) {
    tk::EditorSession session;
    sort_listing_by(session, state, "da", true);
}
BENCHMARK(BM_SortByDateWithAWildcardEntry)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A directory of n files all listed in FILES.BBS, made once per size.
tk::Area& listed_area(int n) {
    // The size is part of the folder name, so each size has its own files. The folder is left in
    // place, and a later run that finds its FILES.BBS uses it again.
    const fs::path dir = fs::temp_directory_path() / ("tk-bench-find-" + std::to_string(n));
    if (!fs::exists(dir / "FILES.BBS")) {
        fs::create_directories(dir);
        std::ofstream list(dir / "FILES.BBS", std::ios::binary);
        for (int i = 0; i < n; ++i) {
            std::ofstream(dir / file_name(i)) << "x";
            list << file_name(i) << " Description of file " << i << "\r\n";
        }
    }
    return area(1, dir);
}

void load(tk::EditorSession& session, tk::Area& a) {
    // Resetting the editor state also clears its area, so the area is set afterwards.
    session.editor = tk::EditorState{};
    session.editor.area = &a;
    session.listing.clear();
    tk::read_files_bbs(session, a);
}

void BM_FindTextWithoutMatch(benchmark::State& state) {
    tk::EditorSession session;
    headless_display(session);
    load(session, listed_area(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        // The listed names and descriptions do not hold this text, so the search has to go through
        // the whole listing.
        type("NO SUCH TEXT\r");
        tk::find_text(session);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    session.listing.clear();
}
BENCHMARK(BM_FindTextWithoutMatch)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_FindNamePattern(benchmark::State& state) {
    tk::EditorSession session;
    headless_display(session);
    const int n = static_cast<int>(state.range(0));
    load(session, listed_area(n));
    // Ten files near the end match; all are shown (C), then the walk ends.
    const std::string pattern = file_name(n - 10).substr(0, 7) + "?.ZIP\r";
    for (auto _ : state) {
        // For n = 50,000 the pattern is F004999?.ZIP, which fits F0049990.ZIP to F0049999.ZIP; one
        // c is queued for each of the ten.
        type(pattern + std::string(10, 'c'));
        tk::find_text(session);
    }
    state.SetItemsProcessed(state.iterations() * n);
    session.listing.clear();
}
BENCHMARK(BM_FindNamePattern)->Arg(50000)->Unit(benchmark::kMillisecond);

// 1,000 tagged files moved from area 1 into area 2, whose FILES.BBS has 50,000 lines.
void BM_TaggedMoveIntoALargeArea(benchmark::State& state) {
    tk::EditorSession session;
    headless_display(session);
    const int moved = static_cast<int>(state.range(0));
    const int listed = static_cast<int>(state.range(1));
    const fs::path root = fs::temp_directory_path() / "tk-bench-move";
    // Clears what an earlier call or a broken-off run left behind; the library may call this
    // function more than once.
    fs::remove_all(root);
    fs::create_directories(root / "SOURCE");
    fs::create_directories(root / "TARGET");
    std::string big;
    // Names starting with L cannot clash with the F names being moved. They exist as text in the
    // list, with no files behind them.
    for (int i = 0; i < listed; ++i)
        big += "L" + file_name(i).substr(1) + "  Listed file " + std::to_string(i) + "\r\n";
    tk::Area& source = area(1, root / "SOURCE");
    area(2, root / "TARGET");
    long opens = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The move adds to the target's list and folder, so both are put back to their starting
        // state before each pass.
        std::ofstream(root / "TARGET" / "FILES.BBS", std::ios::binary) << big;
        for (const auto& e : fs::directory_iterator(root / "TARGET"))
            if (e.path().filename() != "FILES.BBS") fs::remove(e.path());
        std::ofstream list(root / "SOURCE" / "FILES.BBS", std::ios::binary);
        for (int i = 0; i < moved; ++i) {
            std::ofstream(root / "SOURCE" / file_name(i)) << "x";
            list << file_name(i) << " Moved file " << i << "\r\n";
        }
        // Closed here so that the lines reach the disk before load reads the file; the destructor
        // would run only at the end of the pass.
        list.close();
        load(session, source);
        for (int i = 0; i < session.listing.count(); ++i)
            session.listing.line_at(i).flags |= tk::LINE_TAGGED;
        type("ta\r2\r");  // tagged, to another area, Enter, area 2
        state.ResumeTiming();
        tk::move_command(session);
        // load resets the editor state in each pass, so this value belongs to one command and can
        // be summed.
        opens += session.editor.destination_opens;
        benchmark::DoNotOptimize(session.listing.count());
    }
    // The average over the passes, which shows whether the target list is opened once per command
    // or once per file.
    state.counters["destination_opens_per_command"] =
        static_cast<double>(opens) / static_cast<double>(state.iterations());
    session.listing.clear();
    fs::remove_all(root);
}
// The first number is the files moved, the second the lines already in the target's list.
BENCHMARK(BM_TaggedMoveIntoALargeArea)->Args({1000, 50000})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
