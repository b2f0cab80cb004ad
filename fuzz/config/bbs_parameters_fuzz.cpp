// A BBS parameter file of any bytes, read for both version kinds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/bbs_location.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (int kind : {1, 2}) {
        tk::BbsParameters p;
        int version = 0;
        (void)tk::decode_bbs_parameters(bytes, kind, p, version);  // refused or taken: no crash
    }
    return 0;
}
