// Feeds arbitrary bytes as FILES.BBS before and after another program's change: the part
// the editor read is a prefix of the input (or the input with one byte changed), and the
// appended lines a save would keep are checked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>

#include "editor/listing/files_bbs_change.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t cut = data[0];
    const bool flip = data[1] & 1;
    const std::string now(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::string read = now.substr(0, now.size() * cut / 255);
    if (flip && !read.empty()) read[read.size() / 2] ^= 0x20;

    const tk::FilesBbsSeen seen = tk::seen_files_bbs(read, {});
    const tk::FilesBbsChange change = tk::compare_with_seen(seen, true, now);
    const bool prefix = now.compare(0, read.size(), read) == 0;
    if (!prefix && change.kind != tk::DiskChange::other) std::abort();
    if (prefix && read.size() == now.size() && change.kind != tk::DiskChange::none) std::abort();
    if (prefix && read.size() < now.size() && (read.empty() || read.back() == '\n') &&
        change.kind != tk::DiskChange::appended)
        std::abort();
    if (change.kind != tk::DiskChange::appended) return 0;
    const std::string_view added = change.added;
    if (added.size() > now.size() - read.size() ||
        std::string_view(now).substr(now.size() - added.size()) != added)
        std::abort();

    const std::unordered_set<std::string> names = {"A.ZIP", "FILES.BBS"};
    int kept = 0;
    const std::string out = tk::kept_lines(added, names, kept);
    int line_ends = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] != '\n') continue;
        if (i == 0 || out[i - 1] != '\r') std::abort();
        ++line_ends;
    }
    if (line_ends != kept || (!out.empty() && out.back() != '\n')) std::abort();
    if (out.starts_with("A.ZIP ") || out.find("\nA.ZIP ") != std::string::npos) std::abort();
    return 0;
}
