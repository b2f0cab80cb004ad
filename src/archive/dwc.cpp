// DWC: the directory is at the end of the file. A 27-byte trailer ending in "DWC" gives
// its own size (the word at 0, 27), the directory entry's size (byte 2) and the number of
// entries (word at 20); the entries lie right before it. An entry holds the name (13), the
// original size (at 13), a Unix time (17), the compressed size (21), the data's offset (25),
// the method (29) and the CRC (32).
#include <algorithm>

#include "archive/walkers.h"
#include "host/files/dos_case.h"
#include "host/little_endian.h"

namespace tk {

namespace {

using host::get_u16, host::get_u32, host::get_u8;

constexpr std::size_t TRAILER = 27;
constexpr std::size_t ENTRY = 34;
constexpr std::int64_t SEARCH = 19 * 256;  // how far from the end the trailer is looked for

const char* method_text(int method) {
    return method == 0 ? "  Stored  " : method == 1 ? " Norm LZW " : "  Unknown ";
}

bool dwc_at(std::string_view b, std::size_t i) {
    return host::upper_key(static_cast<unsigned char>(b[i])) == 'D' &&
           host::upper_key(static_cast<unsigned char>(b[i + 1])) == 'W' &&
           host::upper_key(static_cast<unsigned char>(b[i + 2])) == 'C';
}

// Offset of the trailer, or -1: the last "DWC" in the end of the file, 24 bytes into it.
std::int64_t find_trailer(const ByteSource& src) {
    const std::int64_t start = std::max<std::int64_t>(0, src.size() - SEARCH);
    const std::string tail = src.read_at(start, static_cast<std::size_t>(src.size() - start));
    for (std::size_t i = tail.size() >= 3 ? tail.size() - 3 + 1 : 0; i-- > 0;)
        if (dwc_at(tail, i)) return start + static_cast<std::int64_t>(i) - 24;
    return -1;
}

}  // namespace

Walk walk_dwc(const ByteSource& src, MemberVisitor& visitor) {
    const std::int64_t trailer_pos = find_trailer(src);
    if (trailer_pos < 0) return Walk::not_format;
    const std::string t = src.read_at(trailer_pos, TRAILER);
    if (t.size() < TRAILER || get_u16(t, 0) != TRAILER) return Walk::not_format;
    visitor.begin();
    const std::int64_t entry_size = get_u8(t, 2), count = get_u16(t, 20);
    const std::int64_t first = trailer_pos - entry_size * count;
    // Entries that would reach before the start of the file, or smaller than their fields,
    // cannot be placed.
    if (first < 0 || (count > 0 && entry_size < static_cast<std::int64_t>(ENTRY)))
        return Walk::done;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::string e = src.read_at(first + i * entry_size, ENTRY);
        if (e.size() < ENTRY) break;
        ArchiveMember m;
        m.name = archive_detail::field_name(std::string_view(e).substr(0, 13));
        m.length = get_u32(e, 13);
        archive_detail::unix_to_member(get_u32(e, 17), m);
        m.size = get_u32(e, 21);
        m.method = method_text(get_u8(e, 29));
        m.crc = get_u16(e, 32);
        m.data_at = get_u32(e, 25);
        m.method_id = get_u8(e, 29);
        if (!visitor.member(m)) break;
    }
    return Walk::done;
}

}  // namespace tk
