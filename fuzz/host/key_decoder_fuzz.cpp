// Terminal input and a remote caller's bytes are outside data: any bytes, cut anywhere,
// decode without reading past them, and always make progress once no more bytes are coming.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/screen/key_decoder.h"

namespace {

using Decoder = tk::host::DecodedKey (*)(std::string_view, bool);

// `lowest`: the smallest key code the decoder may give (a caller's NUL byte is key 0).
void check(std::string_view in, Decoder decode, int lowest) {
    for (std::size_t cut = 0; cut <= in.size(); cut += 1 + in.size() / 8) {
        tk::host::DecodedKey k = decode(in.substr(0, cut), false);
        if (k.used > cut) std::abort();
    }
    while (!in.empty()) {
        tk::host::DecodedKey k = decode(in, true);
        if (k.used == 0 || k.used > in.size()) std::abort();
        if (k.status == tk::host::KeyStatus::key && (k.code < lowest || k.code > 0x1FF))
            std::abort();
        in.remove_prefix(k.used);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    check(in, tk::host::decode_key, 1);
    check(in, tk::host::decode_caller_key, 0);
    return 0;
}
