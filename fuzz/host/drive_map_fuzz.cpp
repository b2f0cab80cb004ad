// Any TARN_KEL_DRIVES value (the input up to its first zero byte) and any DOS path (the rest):
// the drive map is read and the path mapped. A path on a mapped drive stays below that
// drive's folder, whatever its "." and ".." components say.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/env.h"
#include "host/files/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\0');
    if (cut == std::string_view::npos) return 0;
    (void)tk::host::set_env("TARN_KEL_DRIVES", std::string(input.substr(0, cut)));  // any map
    const std::string path(input.substr(cut + 1));
    const auto mapped = tk::host::host_path(path);
    if (mapped && path.size() >= 2 && path[1] == ':') {
        // The drive's folder as the map gives it.
        auto root = tk::host::host_path(std::string(1, path[0]) + ":");
        while (root && !root->empty() && root->back() == '/')
            root->pop_back();
        if (root && mapped->compare(0, root->size(), *root) != 0) std::abort();
    }
    return 0;
}
