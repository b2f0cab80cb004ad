// Control-file text of any bytes; the first byte chooses a file of its own or a HALCYON one.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/control_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    tk::Settings s;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    (void)tk::parse_control_text(text, s, data[0] & 1, [](std::string_view) {});  // either way
    return 0;
}
