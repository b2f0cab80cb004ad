// A compiled cache of any bytes; what decodes must encode again without trouble.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "areas/area_cache.h"
#include "config/param_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tk::Settings s;
    tk::AreaTable areas;
    int count = 0;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (tk::decode_cache(bytes, s, areas, count)) (void)tk::encode_cache(s, areas);
    return 0;
}
