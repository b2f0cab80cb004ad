// The list generator's FILES.BBS reader over arbitrary listing bytes, offered to sections
// whose options come from the first bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/files/directory_index.h"
#include "listgen/files_bbs_reader.h"
#include "listgen/list_generator.h"

using namespace tk;
using namespace tk::listgen;

namespace {

// A directory with a few files for the listing's names to find, removed at exit.
class SampleDirectory {
  public:
    // mkdtemp fills in the XXXXXX in place, so the pattern has to be a writable array. If it
    // fails, path_ stays empty: no files are made, the index is never read, and the destructor
    // removes nothing.
    SampleDirectory() {
        char pattern[] = "/tmp/fuzz_list_files_bbs_XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        path_ = pattern;
        for (const char* name : {"A.ZIP", "B.ZIP", "EMPTY.TXT", "README"}) {
            // EMPTY.TXT is the one name starting with E, so it has zero length while the others
            // hold four bytes.
            std::ofstream(path_ + "/" + name) << (name[0] == 'E' ? "" : "data");
        }
        (void)index_.read(path_);  // unreadable: every name counts as missing
    }
    ~SampleDirectory() {
        if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    const host::DirectoryIndex& index() const { return index_; }

  private:
    std::string path_;
    host::DirectoryIndex index_;
};

// Built on the first call and kept for later inputs, so the directory is created and read once per
// process.
const host::DirectoryIndex& sample_directory() {
    static SampleDirectory directory;
    return directory.index();
}

// Several options share bits of the same byte, so they vary together. Columns run from 44 to 136
// and lines per page from 0 to 7. For example a = 0xE5 (229) gives 44 + 43 = 87 columns, sorted,
// zero and totals on, headup 1 and an empty date format.
ListSection section_from(std::uint8_t a, std::uint8_t b) {
    ListSection s;
    s.columns = static_cast<std::uint16_t>(44 + a % 93);
    s.lines_per_page = static_cast<std::uint16_t>(b % 8);
    s.sorted = a & 0x80 ? 1 : 0;
    s.new_days = b & 0x80 ? 14 : 0;
    s.strip = b & 0x40 ? 1 : 0;
    s.wrap = b & 0x20 ? 1 : 0;
    s.comments = b & 0x10 ? 1 : 0;
    s.missing = b & 0x08 ? 1 : 0;
    s.zero = a & 0x40 ? 1 : 0;
    s.totals = a & 0x20 ? 1 : 0;
    s.headup = static_cast<std::uint8_t>(a % 3);
    s.level = static_cast<std::uint8_t>(b % 12);
    s.date_format = a & 0x10 ? "dd mmm yyyy" : "";
    s.headers[0] = "Header";
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    std::string out[2];
    GeneratorSetup setup;
    setup.date_line = "Updated: Sun 20 Dec 2026 06:00";
    // A fixed cutoff keeps a saved input's result independent of the day it is run.
    setup.cutoff_date = [](int) { return std::uint16_t{0x4000}; };
    ListGenerator generator(setup);
    generator.add_section(section_from(data[0], data[1]), std::make_unique<StringSink>(out[0]));
    generator.add_section(section_from(data[2], data[3]), std::make_unique<StringSink>(out[1]));
    generator.start();

    const std::string listing(reinterpret_cast<const char*>(data + 4), size - 4);
    // Kept outside the callback, so the position carries over from one line request to the next.
    std::size_t pos = 0;
    Area area;
    area.number = 1;
    area.description = "Fuzzed \x1B[1marea";
    generator.list_area(area, [&](ListGenerator& g, const Area&) {
        offer_listing_lines(
            g,
            [&](std::string& line) {
                if (pos >= listing.size()) return false;
                // A last line without a newline still counts, and a final newline adds no empty
                // line. "A\n\nB" gives "A", "" and "B"; pos is then 5, past the size of 4, which
                // ends the listing.
                std::size_t end = listing.find('\n', pos);
                if (end == std::string::npos) end = listing.size();
                line = listing.substr(pos, end - pos);
                pos = end + 1;
                return true;
            },
            sample_directory());
        return true;
    });
    generator.finish({});
    return 0;
}
