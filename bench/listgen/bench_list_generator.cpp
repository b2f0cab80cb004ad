// The lists of a BBS of 200 areas with 500 files each (100,000 entries), against `ls -lR`
// over the same tree. The list run should take at most 1.5 times as long as ls.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "areas/area.h"
#include "config/list_section.h"
#include "listgen/files_bbs_reader.h"
#include "listgen/list_generator.h"

namespace {

// Builds a tree of area directories, then times a ListGenerator writing two lists from it and, as
// the yardstick, ls over the same tree. Both benchmarks share the tree, which bbs() makes on first
// use and which is deleted at exit. A generator run has a fixed order: add the sections with their
// sinks, start, list each area, finish.
constexpr int kAreas = 200;
constexpr int kFilesPerArea = 500;

struct GeneratedBbs {
    std::string root;
    std::vector<tk::Area> areas;

    GeneratedBbs() {
        // An array rather than a pointer to a literal, because mkdtemp writes the final name into
        // it.
        char pattern[] = "/tmp/bench_lists_XXXXXX";
        root = mkdtemp(pattern);
        for (int a = 1; a <= kAreas; ++a) {
            tk::Area area;
            area.number = static_cast<std::uint16_t>(a);
            area.privilege = 0x50;
            area.directory = root + "/AREA" + std::to_string(a);
            area.files_bbs = area.directory + "/FILES.BBS";
            area.description = "Generated area " + std::to_string(a);
            std::filesystem::create_directory(area.directory);
            std::string listing = "-- Files of area " + std::to_string(a) + " --\r\n";
            for (int f = 0; f < kFilesPerArea; ++f) {
                char name[16];
                std::snprintf(name, sizeof name, "F%05d.ZIP", f);
                const std::string path = area.directory + "/" + name;
                int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
                if (fd >= 0) {
                    // Sizes run from 1 to 200 bytes and repeat: file 0 gets 1 byte, file 199 gets
                    // 200, file 200 gets 1 again.
                    const std::string bytes(static_cast<std::size_t>(1 + f % 200), 'x');
                    (void)!::write(fd, bytes.data(), bytes.size());
                    ::close(fd);
                }
                listing += std::string(name) + "  A generated file with a description that " +
                           "is long enough to wrap once in an eighty column list\r\n";
            }
            // Binary mode keeps the CR LF line ends as they were built.
            std::FILE* out = std::fopen(area.files_bbs.c_str(), "wb");
            if (out) {
                std::fwrite(listing.data(), 1, listing.size(), out);
                std::fclose(out);
            }
            areas.push_back(area);
        }
    }
    // The generated lists are written under root as well, so they go with the tree.
    ~GeneratedBbs() { std::filesystem::remove_all(root); }
};

GeneratedBbs& bbs() {
    static GeneratedBbs generated;
    return generated;
}

void BM_GenerateLists(benchmark::State& state) {
    GeneratedBbs& b = bbs();
    for (auto _ : state) {
        // Setup, generator and sinks are made anew in each iteration, so their cost, including
        // opening both list files, is part of the result.
        tk::listgen::GeneratorSetup setup;
        setup.date_line = "Updated: Sun 20 Dec 2026 06:00";
        tk::listgen::ListGenerator generator(setup);
        tk::ListSection all;
        all.totals = 1;
        all.comments = 1;
        all.date_format = "mm-dd-yy";
        all.file_name = b.root + "/ALL.LST";
        tk::ListSection sorted;
        sorted.sorted = 1;
        sorted.file_name = b.root + "/SORTED.LST";
        // Both sections are registered before start, so one pass over the areas serves the two
        // lists.
        for (const auto& section : {all, sorted}) {
            auto sink = std::make_unique<tk::listgen::TextFileSink>();
            // The file has to be opened before the move, which leaves sink empty and hands
            // ownership to the generator.
            if (!sink->open(section.file_name)) state.SkipWithError("cannot create list");
            generator.add_section(section, std::move(sink));
        }
        generator.start();
        for (const auto& area : b.areas) {
            generator.list_area(area, tk::listgen::offer_files_bbs);
        }
        generator.finish({});
    }
    // A fixed count of 200 * 500 = 100,000 entries per pass, not a rate.
    state.counters["entries"] = kAreas * kFilesPerArea;
}

void BM_LsRecursive(benchmark::State& state) {
    // Discarding the output leaves terminal speed out of the yardstick; the time still includes
    // starting a shell and ls.
    const std::string command = "ls -lR " + bbs().root + " > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("ls failed");
    }
}

// At least two seconds each, so that slow iterations are still repeated enough to average.
BENCHMARK(BM_GenerateLists)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LsRecursive)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
