// Any bytes as an index file: open it and insert into it. The engine must neither crash
// nor hang, whatever the file holds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "btree/cbtree.h"

namespace {

const std::string& index_path() {
    static const std::string path = "/tmp/fuzz_btree_" + std::to_string(::getpid()) + ".ndx";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = index_path();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    // The last byte chooses the pool: 4 to 7 buffers of 512 bytes.
    int buffers = size > 0 ? 4 + (data[size - 1] & 3) : 4;
    if (!tk::cbinit(static_cast<std::int16_t>(buffers), 512).ok()) {
        ::unlink(path.c_str());
        return 0;
    }
    if (tk::TreeHandle* h = tk::cbopen(path.c_str(), nullptr)) {
        char key[16];
        for (int i = 0; i < 48; ++i) {
            int n = std::snprintf(key, sizeof key, "K%03d.%c", (i * 37) % 101, 'A' + i % 26);
            // Any outcome will do on a damaged tree: no crash is the point.
            (void)tk::cbinsert(h, key, static_cast<std::int16_t>(n), i % 7,
                               static_cast<std::int16_t>(i & 1));
        }
        (void)tk::cbflush(h);
        (void)tk::cbclose(h);
    }
    (void)tk::cbexit();
    // Nothing of a run stays in the temp folder.
    ::unlink(path.c_str());
    return 0;
}
