// Feeds arbitrary bytes through the FILES.BBS reader: text lines, pieces, cleaning and
// classifying, directory lookups, wildcard expansion, the orphan search and writing back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "editor/listing/files_bbs_format.h"
#include "editor/listing/listing_loader.h"
#include "host/files/directory_index.h"

namespace {

// A directory with a few files, made once for the whole run.
const tk::host::DirectoryIndex& sample_directory() {
    static tk::host::DirectoryIndex index = [] {
        char dir[] = "/tmp/tk-fuzz-files-XXXXXX";
        if (!::mkdtemp(dir)) std::abort();
        for (const char* name : {"A.ZIP", "B.ZIP", "FILES.BBS", "README.TXT", "X"}) {
            std::FILE* f = std::fopen((std::string(dir) + "/" + name).c_str(), "w");
            if (f) std::fclose(f);
        }
        tk::host::DirectoryIndex i;
        (void)i.read(dir, 0);  // unreadable: every name counts as missing
        static const std::string made = dir;
        std::atexit([] { std::filesystem::remove_all(made); });
        return i;
    }();
    return index;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tk::host::DirectoryIndex& dir = sample_directory();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    tk::Listing listing;
    // The limit is tested between lines, not between pieces, so the pieces of the last line may
    // take the count past it.
    while (!text.empty() && listing.count() < 4000) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a line end, end is npos and end + 1 would wrap to 0, removing nothing and
        // looping forever, so the last line takes the whole rest.
        text.remove_prefix(end == text.npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The parity of the input length picks the last argument, 48 for odd and 0 for even, so
        // one input uses the same value for each of its lines.
        for (std::string_view piece : tk::files_bbs_pieces(line))
            tk::add_files_bbs_line(listing, tk::clean_files_bbs_line(piece), dir,
                                   size % 2 ? 48 : 0);
    }
    tk::add_orphans(listing, dir);
    for (int i = 0; i < listing.count(); ++i) {
        const std::string written = tk::files_bbs_text(listing.line_at(i));
        // An empty text is accepted for a line; one with content must end in a line feed.
        if (!written.empty() && written.back() != '\n') std::abort();
    }
    return 0;
}
