// A file area of 50,000 files: one directory search against looking up every one of its
// names through a DirectoryIndex, which should cost about one read of the directory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/files/dir_search.h"
#include "host/files/directory_index.h"

namespace {

// The number of files made, and the count the searches and lookups below are checked against.
constexpr int kFiles = 50000;

// Gives a DOS 8.3 name: 25000 becomes "f0025000.zip". Up to seven digits this is 12 characters and
// the terminator, which fits the 16 bytes.
std::string file_name(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%07d.zip", i);
    return name;
}

// The area, made once for all benchmarks (names in lower case, as a Linux upload would be)
// and removed at exit.
class Area {
  public:
    Area() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tk-bench-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs the string's own
        // writable buffer; path_ is set only once the folder exists.
        if (::mkdtemp(tmpl.data())) path_ = tmpl;
        for (int i = 0; i < kFiles; ++i) {
            // The files stay empty, since only their names matter to a search.
            int fd = ::open((path_ + "/" + file_name(i)).c_str(), O_CREAT | O_WRONLY, 0644);
            if (fd >= 0) ::close(fd);
        }
    }
    ~Area() {
        // With an error code remove_all reports a failure instead of throwing out of the
        // destructor.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

const std::string& area() {
    // Built on the first call and shared from then on. Each benchmark calls this before its timed
    // loop, so making the files is not measured.
    static Area a;
    return a.path();
}

// The names in upper case, "F0000000.ZIP" for "f0000000.zip" on disk, so a lookup succeeds only
// when case is ignored.
std::vector<std::string> listed_names() {
    std::vector<std::string> names;
    for (int i = 0; i < kFiles; ++i) {
        std::string n = file_name(i);
        for (char& c : n)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        names.push_back(n);
    }
    return names;
}

void BM_FindFilesAll(benchmark::State& state) {
    const std::string pattern = area() + "/*.*";
    for (auto _ : state) {
        auto entries = tk::host::find_files(pattern, 0);
        benchmark::DoNotOptimize(entries.data());
        if (entries.size() != kFiles) state.SkipWithError("wrong count");
    }
}

void BM_FindOneName(benchmark::State& state) {
    // The file made for i = 25000, asked for in the other case.
    const std::string pattern = area() + "/F0025000.ZIP";
    for (auto _ : state)
        benchmark::DoNotOptimize(tk::host::find_files(pattern, 0));
}

void BM_IndexReadAndFindAll(benchmark::State& state) {
    const std::string dir = area();
    const auto names = listed_names();
    for (auto _ : state) {
        // A new index in each iteration, so the time covers reading the folder as well as the
        // lookups.
        tk::host::DirectoryIndex index;
        if (!index.read(dir)) state.SkipWithError("the folder cannot be read");
        std::size_t found = 0;
        for (const std::string& n : names)
            found += index.find(n) != nullptr;
        if (found != kFiles) state.SkipWithError("names missing");
    }
}

void BM_IndexFindAllOnly(benchmark::State& state) {
    tk::host::DirectoryIndex index;
    // Read once before the loop, which leaves only the 50,000 lookups in the measured time.
    if (!index.read(area())) state.SkipWithError("the folder cannot be read");
    const auto names = listed_names();
    for (auto _ : state) {
        std::size_t found = 0;
        for (const std::string& n : names)
            found += index.find(n) != nullptr;
        benchmark::DoNotOptimize(found);
    }
}

BENCHMARK(BM_FindFilesAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindOneName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexReadAndFindAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexFindAllOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
