// Re-indexing a files database of 100,000 records in 200 areas with 20 held areas, against
// its yardstick in the same run: copying the data file with `cp` and building an index of
// the same 100,000 names with tools/btree-build. The read-only check of that database,
// against its re-index. And loading an area of 50,000 records from
// the database against loading the same area from FILES.BBS (both with directory lookups and
// the orphan search).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "areas/area.h"
#include "btree/cbtree.h"
#include "config/settings.h"
#include "database/area_index.h"
#include "database/database_check.h"
#include "database/file_record.h"
#include "database/files_database.h"
#include "database/reindex.h"
#include "editor/command_loop.h"
#include "editor/editor_metrics.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "editor/listing/database_listing.h"
#include "editor/listing/files_bbs_io.h"
#include "editor/listing/listing.h"
#include "runtime/run_state.h"
#include "sample-bbs/sample_records.h"
#include "term/display.h"
#include "term/headless_display.h"

namespace {

namespace fs = std::filesystem;

// 200 * 500 gives the 100,000 records; areas 10, 20 and so on to 200 are held, which makes 20.
constexpr int AREAS = 200, PER_AREA = 500, HELD_EVERY = 10;

void headless_display(tk::EditorSession& session) {
    tk::use_headless_display([]() -> int { return 'q'; });
    tk::settings().date_format = "mm-dd-yy";
    session.metrics = tk::compute_screen_metrics(tk::run_state(), tk::screen().last_row,
                                                 tk::screen().last_col, tk::settings().date_format);
}

// The stream is a temporary that is closed at the end of the statement, so the file is complete on
// return. An older file is replaced.
void write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Area 7 and file 42 format to the 13 characters A007F0042.ZIP, which are cut to the 12 of
// A007F0042.ZI. Both numbers stand before the cut, so the names remain distinct.
std::string name_of(int area, int i) {
    char name[16];
    std::snprintf(name, sizeof name, "A%03dF%04d.ZIP", area, i);
    return std::string(name).substr(0, 12);
}

// The result depends on the two numbers alone, so the fixtures come out the same whenever they are
// made.
tk::db::FileRecord record_of(int area, int i) {
    tk::db::FileRecord r;
    r.area = static_cast<std::int16_t>(area);
    r.name = name_of(area, i);
    r.privilege = 0x50;
    r.size = static_cast<std::uint32_t>(1000 + i);
    r.flags = tk::db::REC_FILE;
    // Packed as DOS does it: the years since 1980 from bit 9, the month from bit 5, the day in the
    // low five bits. Here that is year 12, month 3, day 14.
    r.file_date = r.upload_date = (12 << 9) | (3 << 5) | 14;
    r.description = "Description of file " + std::to_string(i) + " in area " + std::to_string(area);
    r.uploader = "Sysop";
    return r;
}

// The pristine database (and the pairs for btree-build), made once.
const fs::path& pristine() {
    static const fs::path dir = fs::temp_directory_path() / "tk-bench-reindex" / "pristine";
    // The index is the last file to be made, so its presence means the others were written before
    // it. A run that stopped earlier starts again from the beginning.
    if (fs::exists(dir / "filesbbs.ndx")) return dir;
    fs::create_directories(dir);
    std::string data, index, sysfile, pairs;
    for (int a = 1; a <= AREAS; ++a) {
        tk::db::AreaIndexRecord ax;
        ax.area = static_cast<std::int16_t>(a);
        ax.privilege = 0x50;
        // The offset of the area's first record, taken before its records are appended: 0 for area
        // 1, the length of the first 500 encoded records for area 2.
        ax.first = static_cast<std::uint32_t>(data.size());
        std::string hold;
        for (int i = 0; i < PER_AREA; ++i) {
            const tk::db::FileRecord r = record_of(a, i);
            // Pairs the name with the offset where its record will start, so this line must come
            // before data grows.
            pairs += r.name + " " + std::to_string(data.size()) + "\n";
            data += tk::db::encode_record(r);
            // A held area has its records twice: in the data file and in its own FA file,
            // FA00010.TMP for area 10.
            if (a % HELD_EVERY == 0) hold += tk::db::encode_record(r);
        }
        index += tk::db::encode_area_index_record(ax);
        sysfile += tk::sample::sysfile_record(static_cast<std::uint16_t>(a), 0x50, 0, "Area", "",
                                              "C:\\FILES\\A" + std::to_string(a));
        if (!hold.empty()) {
            char name[16];
            std::snprintf(name, sizeof name, "FA%05d.TMP", a);
            write(dir / name, hold);
        }
    }
    // Closes the data file with an end mark, of which just the record head is written.
    tk::db::FileRecord end;
    end.area = tk::db::END_RECORD_AREA;
    end.flags = tk::db::REC_END;
    data += tk::db::encode_record_head(end);
    write(dir / "filesbbs.dat", data);
    write(dir / "filesbbs.adx", index);
    write(dir / "sysfile.dat", sysfile);
    // Kept beside the pristine folder, not in it, so that fresh_database does not copy it; the
    // yardstick reads it from here too.
    write(dir.parent_path() / "pairs.txt", pairs);
    const std::string build = std::string(TK_BINARY_DIR) + "/tools/btree-build/btree-build";
    // The tool reads the pairs from its standard input and writes the index that the existence
    // test above looks for.
    std::system((build + " --block-size 512 --buffers 64 '" + (dir / "filesbbs.ndx").string() +
                 "' < '" + (dir.parent_path() / "pairs.txt").string() + "'")
                    .c_str());
    return dir;
}

void fresh_database(const fs::path& work) {
    tk::db::reset_files_database();
    (void)tk::cbexit();  // the engine the last run started, if any
    fs::remove_all(work);
    fs::copy(pristine(), work);
    tk::run_state().bbs_root = work.string() + "/";
    tk::release_areas();
    for (int a = 1; a <= AREAS; ++a) {
        tk::Area& area = tk::find_or_make_area(static_cast<std::uint16_t>(a));
        area.privilege = 0x50;
    }
    if (tk::db::open_files_database() != tk::db::OpenError::none) std::abort();
    (void)tk::db::load_area_index();  // its count is not needed: the areas are made above
}

void BM_Reindex100k(benchmark::State& state) {
    tk::EditorSession session;
    headless_display(session);
    const fs::path work = fs::temp_directory_path() / "tk-bench-reindex" / "work";
    for (auto _ : state) {
        state.PauseTiming();
        fresh_database(work);
        state.ResumeTiming();
        tk::db::reindex();
    }
    state.SetItemsProcessed(state.iterations() * AREAS * PER_AREA);
}
BENCHMARK(BM_Reindex100k)->Unit(benchmark::kMillisecond)->Iterations(5);

// The yardstick: the data file copied with cp, the same names indexed with btree-build.
void BM_CpAndBtreeBuild100k(benchmark::State& state) {
    const fs::path base = pristine().parent_path();
    const std::string build = std::string(TK_BINARY_DIR) + "/tools/btree-build/btree-build";
    // The parts are joined with &&, so a failed copy stops the rest. The index of the pass before
    // is deleted so that btree-build starts without one.
    const std::string command = "cp '" + (pristine() / "filesbbs.dat").string() + "' '" +
                                (base / "copy.dat").string() + "' && rm -f '" +
                                (base / "copy.ndx").string() + "' && " + build +
                                " --block-size 512 --buffers 64 '" + (base / "copy.ndx").string() +
                                "' < '" + (base / "pairs.txt").string() + "'";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_CpAndBtreeBuild100k)->Unit(benchmark::kMillisecond)->Iterations(5);

// The read-only check of the same database (its chains, area index, name index against the
// records, the index's structure, its HOLD files), against the re-index above: warm cache,
// the database read once before timing.
void BM_CheckDatabase100k(benchmark::State& state) {
    const std::string dir = pristine().string() + "/";
    auto check = [&] {
        const tk::db::DatabaseCheck c = tk::db::check_files_database(dir, 0, AREAS);
        // A sound database: only its HOLD files are reported.
        for (const tk::db::DatabaseFinding& f : c.findings)
            if (f.kind != "hold-file") std::abort();
        return c.findings.size();
    };
    if (check() != AREAS / HELD_EVERY) std::abort();
    for (auto _ : state)
        benchmark::DoNotOptimize(check());
    state.SetItemsProcessed(state.iterations() * AREAS * PER_AREA);
}
BENCHMARK(BM_CheckDatabase100k)->Unit(benchmark::kMillisecond)->Iterations(5);

constexpr int BIG = 50000;

// One area of 50,000 files: its directory, its FILES.BBS and a database of its records.
tk::Area& big_area() {
    static tk::Area area;
    static bool made = false;
    if (made) return area;
    made = true;
    const fs::path root = fs::temp_directory_path() / "tk-bench-dbarea";
    const fs::path dir = root / "FILES";
    if (!fs::exists(root / "filesbbs.ndx")) {
        fs::create_directories(dir);
        std::string list, data;
        for (int i = 0; i < BIG; ++i) {
            tk::db::FileRecord r = record_of(1, i);
            r.name = "F" + std::to_string(100000 + i).substr(1) + ".ZIP";
            std::ofstream(dir / r.name) << "x";
            list += r.name + " " + r.description + "\r\n";
            data += tk::db::encode_record(r);
        }
        write(dir / "FILES.BBS", list);
        tk::db::AreaIndexRecord ax;
        ax.area = 1;
        write(root / "filesbbs.dat", data);
        write(root / "filesbbs.adx", tk::db::encode_area_index_record(ax));
        write(root / "sysfile.dat", tk::sample::sysfile_record(1, 0x50, 0, "Area", "", "C:\\X"));
        if (!tk::cbinit(0, 0).ok()) std::abort();
        tk::TreeHandle* t =
            tk::cbcreate((root / "filesbbs.ndx").string().c_str(), tk::cb_default_compare, 512);
        if (!t || !tk::cbclose(t).ok() || !tk::cbexit().ok()) std::abort();
    }
    area.number = 1;
    area.directory = dir.string();
    area.files_bbs = (dir / "FILES.BBS").string();
    area.flags = tk::AREA_DIR_EXISTS | tk::AREA_CHECKED | tk::AREA_FILES_BBS;
    tk::db::reset_files_database();
    (void)tk::cbexit();  // the engine the last run started, if any
    tk::run_state().bbs_root = root.string() + "/";
    if (tk::db::open_files_database() != tk::db::OpenError::none) std::abort();
    (void)tk::db::load_area_index();  // its count is not needed: the areas are made above
    return area;
}

void BM_LoadArea50kFromDatabase(benchmark::State& state) {
    tk::EditorSession session;
    headless_display(session);
    tk::Area& area = big_area();
    session.editor.area = &area;
    session.database = tk::files_database_listings();
    for (auto _ : state) {
        session.listing.clear();
        session.database.load(session, area);
        benchmark::DoNotOptimize(session.listing.count());
    }
    session.listing.clear();
}
BENCHMARK(BM_LoadArea50kFromDatabase)->Unit(benchmark::kMillisecond);

void BM_LoadArea50kFromFilesBbs(benchmark::State& state) {
    tk::EditorSession session;
    headless_display(session);
    tk::Area& area = big_area();
    session.editor.area = &area;
    for (auto _ : state) {
        session.listing.clear();
        tk::read_files_bbs(session, area);
        benchmark::DoNotOptimize(session.listing.count());
    }
    session.listing.clear();
}
BENCHMARK(BM_LoadArea50kFromFilesBbs)->Unit(benchmark::kMillisecond);

}  // namespace

// The fixtures (some 250 MB) are removed when the benchmarks end.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tk::db::reset_files_database();
    (void)tk::cbexit();  // the engine the last run started, if any
    std::error_code ignored;
    fs::remove_all(fs::temp_directory_path() / "tk-bench-reindex", ignored);
    fs::remove_all(fs::temp_directory_path() / "tk-bench-dbarea", ignored);
    return 0;
}
