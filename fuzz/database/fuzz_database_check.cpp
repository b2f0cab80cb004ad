// Any bytes as the three files of a database: the check never crashes, hangs or reads out of
// bounds, and changes none of them. With the first byte's top bit the name index is rebuilt
// from them as well; an index it puts in place is sound.
//
// Input: byte 0 (bits 0-3: the area to narrow the check to, 0 = all; bit 7: rebuild), bytes
// 1-2 and 3-4 the lengths of the area index and name index (little-endian, cut to what
// follows), then the area index, the name index and the rest as the data file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "btree/cbtree.h"
#include "btree/tree_check.h"
#include "database/database_check.h"
#include "term/display.h"

namespace {

const std::string& folder() {
    static const std::string path = [] {
        const std::string p = "/tmp/fuzz_database_check_" + std::to_string(::getpid());
        ::setenv("TARN_KEL_DRIVES", ("C=" + p).c_str(), 1);
        ::setenv("TARN_KEL_LOCK_WAIT", "0", 1);
        return p;
    }();
    return path;
}

void write_file(const std::string& name, const std::uint8_t* data, std::size_t size) {
    if (std::FILE* f = std::fopen((folder() + "/" + name).c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

std::string read_file(const std::string& name) {
    std::string out;
    if (std::FILE* f = std::fopen((folder() + "/" + name).c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    tk::DisplayDriver& d = tk::display();
    d.put_string = [](const char*) {};
    d.put_char = [](int) {};
    d.move_to = [](int, int) {};
    d.move_clear_eol = [](int, int) {};
    const int only_area = data[0] & 0x0F;
    const bool rebuild = (data[0] & 0x80) != 0;
    std::size_t rest = size - 5;
    const std::size_t adx = std::min<std::size_t>(data[1] | (data[2] << 8), rest);
    rest -= adx;
    const std::size_t ndx = std::min<std::size_t>(data[3] | (data[4] << 8), rest);
    rest -= ndx;
    const std::uint8_t* p = data + 5;
    std::filesystem::create_directories(folder());
    write_file("filesbbs.adx", p, adx);
    write_file("filesbbs.ndx", p + adx, ndx);
    write_file("filesbbs.dat", p + adx + ndx, rest);
    const std::string before =
        read_file("filesbbs.adx") + read_file("filesbbs.ndx") + read_file("filesbbs.dat");

    const tk::db::DatabaseCheck check = tk::db::check_files_database("C:\\", only_area, 3);
    (void)check;
    if (read_file("filesbbs.adx") + read_file("filesbbs.ndx") + read_file("filesbbs.dat") != before)
        __builtin_trap();

    if (rebuild) {
        std::string error;
        if (tk::db::rebuild_index_offline("C:\\", error)) {
            const tk::bt::TreeCheck tree =
                tk::bt::check_tree(read_file("filesbbs.ndx"), tk::cb_default_compare);
            if (!tree.findings.empty()) __builtin_trap();
        }
    }
    // Nothing of a run stays in the temp folder.
    std::filesystem::remove_all(folder());
    return 0;
}
