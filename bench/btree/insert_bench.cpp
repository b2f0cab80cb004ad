// Building a file-name index of 100,000 random 8.3 names: the engine with the default pool
// and with 64 buffers, against SQLite with an indexed table in one transaction.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "btree/cb_names.h"
#include "btree/cbtree.h"
#include "test_support/btree_file_names.h"

namespace {

// Times filling a name index through the engine's cb calls and through SQLite, both fed from one
// shared list so that they insert the same keys in the same order. Each timed pass opens a store,
// inserts the whole list and closes it again, so start-up and close count in the result. The list
// is made on first use, ahead of the timed loops.
constexpr int kNames = 100000;

// The fixed seed gives the same names in each run, which keeps results comparable.
const std::vector<std::string>& names() {
    static const std::vector<std::string> list = [] {
        std::mt19937 rng(83);
        std::vector<std::string> out;
        out.reserve(kNames);
        for (int i = 0; i < kNames; ++i)
            out.push_back(tk::test::random_file_name(rng));
        return out;
    }();
    return list;
}

// The process id keeps two runs at the same time off each other's files.
std::string scratch(const char* name) {
    return "/tmp/tk_bench_" + std::to_string(::getpid()) + "_" + name;
}

void BM_BtreeInsert(benchmark::State& state) {
    const auto& list = names();
    std::string path = scratch("names.ndx");
    for (auto _ : state) {
        if (!tk::cbinit(static_cast<std::int16_t>(state.range(0)), 0).ok()) {
            state.SkipWithError("cbinit failed");
            break;
        }
        tk::TreeHandle* h = tk::cbcreate(path.c_str(), nullptr, 0);
        bool ok = h != nullptr;
        // A null handle or a failed insertion ends the loop through ok, and the close below is
        // then skipped too.
        for (int i = 0; ok && i < kNames; ++i) {
            const std::string& n = list[static_cast<std::size_t>(i)];
            ok = tk::cbinsert(h, n.data(), static_cast<std::int16_t>(n.size()), i * 64, 1).ok();
        }
        ok = ok && tk::cbclose(h).ok();
        if (!ok) {
            tk::cb_print_failure();
            state.SkipWithError("insertion failed");
        }
        // A failure was reported by the insertions already.
        (void)tk::cbexit();
        if (!ok) break;
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * kNames);
}

// Arg 0: SQLite's own defaults (4 KiB pages, about 2 MB of page cache); arg 1: 512-byte
// pages and a cache of 5 pages, the engine's default pool.
void BM_SqliteInsert(benchmark::State& state) {
    const auto& list = names();
    std::string path = scratch("names.db");
    for (auto _ : state) {
        // CREATE TABLE would fail on the file left by the previous pass.
        std::remove(path.c_str());
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        if (state.range(0) == 1) {
            // The page size must be set before the first table is created, as it is fixed from
            // then on.
            sqlite3_exec(db, "PRAGMA page_size=512; PRAGMA cache_size=5;", nullptr, nullptr,
                         nullptr);
        }
        sqlite3_exec(db,
                     "CREATE TABLE files(name TEXT NOT NULL, item INTEGER NOT NULL);"
                     "CREATE INDEX files_name ON files(name COLLATE NOCASE, item);"
                     "BEGIN;",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO files VALUES(?, ?)", -1, &insert, nullptr);
        for (int i = 0; i < kNames; ++i) {
            const std::string& n = list[static_cast<std::size_t>(i)];
            // SQLITE_STATIC makes SQLite use the bytes in place, which holds because the list
            // lives until the program ends.
            sqlite3_bind_text(insert, 1, n.data(), static_cast<int>(n.size()), SQLITE_STATIC);
            sqlite3_bind_int(insert, 2, i * 64);
            sqlite3_step(insert);
            // A stepped statement must be reset before new values can be bound to it.
            sqlite3_reset(insert);
        }
        // An open statement would make sqlite3_close refuse with SQLITE_BUSY.
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * kNames);
}

}  // namespace

BENCHMARK(BM_BtreeInsert)->Arg(5)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteInsert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
