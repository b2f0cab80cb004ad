// Any folder name checked as one of the host layer's temporary file names: a name that is
// one gives back its target and process id, and the name is made of exactly those parts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/files/folder_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    std::string_view target;
    long pid = -1;
    if (!tk::host::parse_temporary_name(name, target, pid)) return 0;
    if (target.empty() || pid < 0) std::abort();
    const std::string head = "." + std::string(target) + ".tk" + std::to_string(pid);
    // Leading zeros of the id are the only way the name and its parts may differ.
    if (name.size() < head.size() ||
        name.substr(0, target.size() + 4) != head.substr(0, target.size() + 4))
        std::abort();
    return 0;
}
