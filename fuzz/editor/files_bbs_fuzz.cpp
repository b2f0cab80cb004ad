// Feeds arbitrary bytes through the FILES.BBS line reader: pieces, cleaning, classifying,
// directory lookups, wildcard expansion, the orphan search and writing back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/files_bbs_format.h"
#include "editor/listing_loader.h"

namespace {

std::vector<tk::host::DirEntry> sample_directory() {
    std::vector<tk::host::DirEntry> entries;
    for (const char* name : {"A.ZIP", "B.ZIP", "FILES.BBS", "README.TXT", "X"}) {
        tk::host::DirEntry e;
        e.name = name;
        e.size = 1234;
        e.date = 0x1A21;
        entries.push_back(e);
    }
    return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const tk::AreaDirectory dir(sample_directory());
    std::string_view text(reinterpret_cast<const char*>(data), size);
    tk::Listing listing;
    while (!text.empty() && listing.count() < 4000) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == text.npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        for (std::string_view piece : tk::files_bbs_pieces(line))
            tk::add_files_bbs_line(listing, tk::clean_files_bbs_line(piece), dir,
                                   size % 2 ? 48 : 0);
    }
    tk::add_orphans(listing, dir);
    std::size_t written = 0;
    for (int i = 0; i < listing.count(); ++i)
        written += tk::files_bbs_text(listing.line_at(i)).size();
    (void)written;
    return 0;
}
