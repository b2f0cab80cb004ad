// Terminal input is outside data: any bytes, cut anywhere, decode without reading past
// them, and always make progress once no more bytes are coming.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    for (std::size_t cut = 0; cut <= in.size(); cut += 1 + in.size() / 8) {
        tk::host::DecodedKey k = tk::host::decode_key(in.substr(0, cut), false);
        if (k.used > cut) std::abort();
    }
    while (!in.empty()) {
        tk::host::DecodedKey k = tk::host::decode_key(in, true);
        if (k.used == 0 || k.used > in.size()) std::abort();
        if (k.status == tk::host::KeyStatus::key && (k.code <= 0 || k.code > 0x1FF)) std::abort();
        in.remove_prefix(k.used);
    }
    return 0;
}
