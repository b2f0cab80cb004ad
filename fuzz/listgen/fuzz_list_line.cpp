// The list line formatters over arbitrary description bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "listgen/line_format.h"

using namespace tk::listgen;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int level = data[0] % 12;
    const int room = data[1] % 137;
    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    std::uint64_t value = 0;
    // The number overlaps the bytes used for level, room and text; with fewer than eight bytes of
    // input the rest of it stays zero.
    std::memcpy(&value, data, std::min<std::size_t>(size, sizeof value));
    if (group_number(value).size() < 14) __builtin_trap();

    EscapeStripper stripper;
    if (!text.empty()) stripper.strip(text);
    if (level_filter(text, level)) return 0;
    if (!text.empty()) strip_codes(text);
    trim_line_end(text);
    // Checked after both stripping steps, since raw input may hold control characters. The
    // unsigned type keeps bytes from 0x80 up from counting as negative.
    for (unsigned char c : text) {
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') __builtin_trap();
    }
    // Centring may add to a text but not cut it, even when it is longer than room.
    if (!text.empty() && centre_line(text, room).size() < text.size()) __builtin_trap();

    std::string_view rest = text;
    while (!rest.empty()) {
        const int piece = break_at_blank(rest, room);
        // A piece of 0 would never shorten rest, so the loop must stop there; with room 0 it ends
        // at once.
        if (piece <= 0 || piece > room) break;
        rest.remove_prefix(static_cast<std::size_t>(piece));
    }
    return 0;
}
