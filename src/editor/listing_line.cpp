/*
 * Converts a line's fixed fields to and from a 40-byte little-endian head in a raw buffer. Neither
 * direction is given a length, so the caller's buffer must hold all LINE_HEAD_SIZE bytes. Both
 * directions build on the same byte helpers and must agree on every offset.
 */
#include "editor/listing_line.h"

#include <algorithm>
#include <cstring>

namespace tk {

namespace {

void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v) {
    // Low half first: 0x12345678 is stored as 78 56 34 12.
    put16(p, static_cast<std::uint16_t>(v));
    put16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

std::uint16_t get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t get32(const std::uint8_t* p) {
    // The high half is widened before the shift; as a promoted int, a value of 0x8000 or more
    // would not fit after moving up 16 bits.
    return get16(p) | (static_cast<std::uint32_t>(get16(p + 2)) << 16);
}

}  // namespace

void encode_line_head(const ListingLine& line, std::uint8_t* out) {
    // Clears the padding after a short name and byte 14, which no later line writes.
    std::memset(out, 0, LINE_HEAD_SIZE);
    put16(out + 0, static_cast<std::uint16_t>(line.area));
    std::memcpy(out + 2, line.name.data(), std::min(line.name.size(), LINE_NAME_WIDTH));
    out[15] = line.privilege;
    put32(out + 16, static_cast<std::uint32_t>(line.size));
    put16(out + 20, line.file_date);
    put16(out + 22, line.file_time);
    put16(out + 24, line.flags);
    put32(out + 26, line.locks);
    put16(out + 30, line.upload_date);
    put16(out + 32, line.upload_time);
    put16(out + 34, line.downloads);
    // Capped before narrowing: a length of 70000 is stored as 65535, where a bare cast would give
    // 4464.
    put16(out + 36,
          static_cast<std::uint16_t>(std::min<std::size_t>(line.description.size(), 0xFFFF)));
    out[38] = static_cast<std::uint8_t>(std::min<std::size_t>(line.alternate_path.size(), 0xFF));
    out[39] = static_cast<std::uint8_t>(std::min<std::size_t>(line.uploader.size(), 0xFF));
}

LineTextLengths decode_line_head(const std::uint8_t* in, ListingLine& line) {
    line.area = static_cast<std::int16_t>(get16(in + 0));
    const char* name = reinterpret_cast<const char*>(in + 2);
    // A 12-character name fills the field without a zero byte, so the scan is bounded by the
    // width.
    line.name.assign(name, strnlen(name, LINE_NAME_WIDTH));
    line.privilege = in[15];
    line.size = static_cast<std::int32_t>(get32(in + 16));
    line.file_date = get16(in + 20);
    line.file_time = get16(in + 22);
    line.flags = get16(in + 24);
    line.locks = get32(in + 26);
    line.upload_date = get16(in + 30);
    line.upload_time = get16(in + 32);
    line.downloads = get16(in + 34);
    return LineTextLengths{get16(in + 36), in[38], in[39]};
}

}  // namespace tk
