/*
 * Gives a test its own directory on disk: the constructor creates it empty, write and read take
 * names relative to it, and the destructor deletes the whole tree.
 */
#include "test_support/scratch_dir.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "sample-bbs/sample_bbs.h"

namespace tk::test {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    static std::atomic<int> counter{0};
    const char* base = std::getenv("TK_BINARY_DIR");
    fs::path root = base ? fs::path(base) / "scratch" : fs::temp_directory_path() / "tk-scratch";
    // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict for
    // "literal" + std::string temporaries.
    std::string name = "t";
    // The process id keeps test programs running side by side apart, the counter several objects
    // within one process: t812_0, then t812_1.
    name += std::to_string(::getpid());
    name += '_';
    name += std::to_string(counter++);
    fs::path p = root / name;
    // Process ids are reused, so a directory of this name may be left from an earlier run.
    fs::remove_all(p);
    fs::create_directories(p);
    path_ = p.string();
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    fs::remove_all(path_, ec);
}

void ScratchDir::write(const std::string& relative, const std::string& bytes) const {
    fs::path p = fs::path(path_) / relative;
    fs::create_directories(p.parent_path());
    {
        // The inner block closes the stream first; a later flush would replace the file time set
        // below.
        std::ofstream out(p, std::ios::binary);
        out << bytes;
    }
    sample::set_file_time(p.string(), sample::sample_file_time());
}

std::string ScratchDir::read(const std::string& relative) const {
    std::ifstream in(fs::path(path_) / relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace tk::test
