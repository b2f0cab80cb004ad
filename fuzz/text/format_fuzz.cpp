// Any text with any arguments through the format engine: no crash, and no access outside
// the working text area (the buffer is sized exactly, so ASan sees any overrun).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "text/format.h"

namespace {
constexpr std::size_t kArgs = 4;
constexpr std::size_t kArgBytes = 12;  // a short text, or the bytes of an integer
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 + kArgs * kArgBytes) return 0;
    const std::uint8_t present = data[0];
    ++data;
    --size;

    char values[kArgs][kArgBytes + 1] = {};
    const void* args[kArgs] = {};
    for (std::size_t i = 0; i < kArgs; ++i) {
        std::memcpy(values[i], data + i * kArgBytes, kArgBytes);
        if (present & (1u << i)) args[i] = values[i];
    }
    data += kArgs * kArgBytes;
    size -= kArgs * kArgBytes;

    const std::size_t capacity = tk::MSG_MAX_TEXT + 2;
    auto text = std::make_unique<char[]>(capacity);
    const std::size_t length = size < capacity - 1 ? size : capacity - 1;
    std::memcpy(text.get(), data, length);
    text[length] = '\0';
    const std::size_t count = (present >> 4) % (kArgs + 1);
    (void)tk::msg_format(text.get(), std::span<const void* const>(args, count));  // any outcome
    return 0;
}
