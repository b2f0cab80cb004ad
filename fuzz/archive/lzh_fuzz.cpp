// Arbitrary bytes as an LZH stream with each format's parameters, and as ARJ's method 4 and
// LHarc's -lh1-: each decoder ends, never writes past the declared length, and fails rather
// than give a shorter text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "archive/lzh_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first two bytes give the declared length (up to 64 KiB).
    const std::size_t length = data[0] | (std::size_t{data[1]} << 8);
    const std::string_view packed(reinterpret_cast<const char*>(data + 2), size - 2);
    for (const tk::LzhParams& p : {tk::LZH_LH5, tk::LZH_LH6, tk::LZH_LH7, tk::LZH_ARJ}) {
        std::string out;
        const bool ok = tk::lzh_decode(packed, length, p, out);
        if (out.size() > length) __builtin_trap();
        if (ok && out.size() != length) __builtin_trap();
    }
    for (auto decode : {tk::arj_fastest_decode, tk::lh1_decode}) {
        std::string out;
        const bool ok = decode(packed, length, out);
        if (out.size() > length || (ok && out.size() != length)) __builtin_trap();
    }
    return 0;
}
