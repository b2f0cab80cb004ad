// Feeds arbitrary bytes as a destination FILES.BBS through the reading that the copy and
// move commands do before adding lines to it: line ends, 511-character pieces, the keys
// of the duplicate test.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "editor/listing/area_append.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    for (const std::string& key : tk::files_bbs_entry_keys(content))
        if (key.size() > 12) __builtin_trap();
    return 0;
}
