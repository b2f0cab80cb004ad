// FILES.BBS read block by block: however the blocks cut the bytes, the lines are those of
// the whole file and the change check's hash is the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "editor/listing/files_bbs_change.h"
#include "host/files/folder_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::uint32_t state = data[0] * 2654435761u + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::vector<std::string> whole;
    std::string_view rest = bytes, line;
    while (tk::host::next_text_line(rest, line))
        whole.emplace_back(line);
    tk::BytesHash whole_hash;
    whole_hash.add(bytes);

    std::vector<std::string> pieces;
    tk::host::TextLineBlocks blocks;
    tk::BytesHash hash;
    const auto each = [&pieces](std::string_view text) { pieces.emplace_back(text); };
    for (std::size_t at = 0; at < bytes.size();) {
        state = state * 1103515245u + 12345u;
        const std::size_t n = std::min<std::size_t>(bytes.size() - at, (state >> 16) % 9);
        blocks.take(bytes.substr(at, n), each);
        hash.add(bytes.substr(at, n));
        at += n;
    }
    blocks.finish(each);
    if (pieces != whole) std::abort();
    if (hash.value() != whole_hash.value() || hash.size() != bytes.size()) std::abort();
    return 0;
}
