// Last-user records of any bytes, in both layouts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "areas/last_user.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)tk::decode_lastus(bytes);
    (void)tk::decode_user_file(bytes);
    return 0;
}
