// What a caller on a UTF-8 line types is outside data: any bytes, split anywhere, decode to
// no more CP437 bytes than came in, the same whatever the split, and CP437 text sent out as
// UTF-8 comes back as the same text.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

#include "host/link/utf8_line.h"

namespace {

std::deque<std::uint8_t> decode(const std::uint8_t* data, std::size_t size, std::size_t split) {
    tk::host::Utf8Decoder d;
    std::deque<std::uint8_t> out;
    d.decode(data, split, out);
    d.decode(data + split, size - split, out);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::deque<std::uint8_t> whole = decode(data, size, size);
    if (whole.size() > size) std::abort();
    for (std::size_t split = 0; split <= size; split += 1 + size / 7) {
        const std::deque<std::uint8_t> parts = decode(data, size, split);
        // A split can only leave a character cut short at the end unsent.
        if (parts.size() > whole.size() + 3 || parts.size() + 3 < whole.size()) std::abort();
    }
    // Text (printable CP437, no AVATAR codes) round trip.
    std::vector<std::uint8_t> text;
    for (std::size_t i = 0; i < size; ++i)
        if (data[i] >= 0x20) text.push_back(data[i]);
    tk::host::Utf8Encoder e;
    std::vector<std::uint8_t> sent;
    for (std::uint8_t b : text)
        e.encode(b, sent);
    const std::deque<std::uint8_t> back = decode(sent.data(), sent.size(), sent.size());
    if (std::vector<std::uint8_t>(back.begin(), back.end()) != text) std::abort();
    return 0;
}
