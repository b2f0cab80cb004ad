// Names and patterns as they come from listings and archives: matching, the 8.3 check and
// path splitting take any bytes, and a name that is a DOS name matches itself and "*.*".
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/files/dir_search.h"
#include "host/files/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t cut = input.find('\0');
    std::string_view name = input.substr(0, cut);
    std::string_view pattern = cut == std::string_view::npos ? "*.*" : input.substr(cut + 1);

    bool matched = tk::host::dos_match(name, pattern);
    bool valid = tk::host::is_dos_name(name);
    if (valid && (!tk::host::dos_match(name, name) || !tk::host::dos_match(name, "*.*")))
        std::abort();
    if (valid && !tk::host::is_plain_name(name)) std::abort();
    (void)matched;

    tk::host::PathParts parts = tk::host::split_path(input);
    if (parts.dir.size() + parts.name.size() != input.size()) std::abort();
    if (parts.name.find_first_of("\\/") != std::string_view::npos) std::abort();
    return 0;
}
