// LHARC (LHA): a header per member, then its data; a 0 byte ends the archive. The method "-lh?-" is
// at 2, the compressed and the original size at 7 and 11, the header level at 20.
//   Levels 0 and 1: the header size is the byte at 0 (not counting the first two bytes),
//     a DOS time and date at 15 and 17, the name length at 21, the name and the CRC.
//     Level 1 has extended headers after the basic header, counted in the compressed size.
//   Level 2: the whole header's size is the word at 0, a Unix time at 15, the CRC at 21;
//     the name is in an extended header of type 1 (extended headers begin at 24, each
//     with its size in front).
// The next header lies right after the data, found from the header's own size.
#include <algorithm>

#include "editor/archive_walkers.h"
#include "host/little_endian.h"

namespace tk {

namespace {

using host::get_u16, host::get_u32, host::get_u8;

constexpr std::size_t BASE = 22;
constexpr std::size_t LEVEL2_MIN = 26;  // up to the first extended header's size
constexpr int EXTENDED_MAX = 64;        // extended headers followed after one basic header

bool lh_method(std::string_view h) {
    return h.size() >= BASE && h.substr(2, 3) == "-lh" && h[6] == '-';
}

// Level 0 or 1: false when the header is damaged.
bool read_old_level(const ByteSource& src, std::int64_t pos, std::string_view h, ArchiveMember& m,
                    std::int64_t& next) {
    const std::size_t header_size = get_u8(h, 0);
    const std::size_t name_length = get_u8(h, 21);
    if (BASE + name_length + 2 > 2 + header_size) return false;  // name and CRC inside
    const std::string tail = src.read_at(pos + static_cast<std::int64_t>(BASE), name_length + 2);
    if (tail.size() < name_length + 2) return false;
    m.name = archive_detail::field_name(std::string_view(tail).substr(0, name_length));
    m.crc = get_u16(tail, name_length);
    m.time = get_u16(h, 15);
    m.date = get_u16(h, 17);
    next = pos + 2 + static_cast<std::int64_t>(header_size) + m.size;
    if (get_u8(h, 20) == 1) {
        // The extended headers after the basic header are counted in the compressed size;
        // the size shown is that of the data alone.
        std::int64_t at = pos + 2 + static_cast<std::int64_t>(header_size), extended = 0;
        std::size_t size = get_u16(src.read_at(at - 2, 2), 0);
        for (int n = 0; size >= 3 && extended + static_cast<std::int64_t>(size) <= m.size; ++n) {
            if (n == EXTENDED_MAX) return false;
            const std::string e = src.read_at(at, size);
            if (e.size() < size) return false;
            if (m.name.empty() && get_u8(e, 0) == 1)
                m.name = archive_detail::field_name(std::string_view(e).substr(1, size - 3));
            extended += static_cast<std::int64_t>(size);
            at += static_cast<std::int64_t>(size);
            size = get_u16(e, size - 2);
        }
        m.size -= extended;
    }
    return true;
}

bool read_level2(const ByteSource& src, std::int64_t pos, std::string_view h, ArchiveMember& m,
                 std::int64_t& next) {
    const std::size_t header_size = get_u16(h, 0);
    if (header_size < LEVEL2_MIN) return false;
    const std::string header = src.read_at(pos, header_size);
    if (header.size() < header_size) return false;
    archive_detail::unix_to_dos(get_u32(header, 15), m.date, m.time);
    m.crc = get_u16(header, 21);
    // Extended headers: type byte, data, and the next one's size (0 after the last).
    std::size_t at = 26, size = get_u16(header, 24);
    while (size >= 3 && at + size <= header_size) {
        if (get_u8(header, at) == 1)
            m.name = archive_detail::field_name(std::string_view(header).substr(at + 1, size - 3));
        const std::size_t following = get_u16(header, at + size - 2);
        at += size;
        size = following;
    }
    next = pos + static_cast<std::int64_t>(header_size) + m.size;
    return true;
}

}  // namespace

Walk walk_lharc(const ByteSource& src, MemberVisitor& visitor) {
    std::int64_t pos = 0;
    std::string h = src.read_at(pos, BASE);
    if (!lh_method(h)) return Walk::not_format;
    visitor.begin();
    for (;;) {
        if (h.size() < BASE) break;  // the end of the archive (a 0 byte) or a cut header
        ArchiveMember m;
        m.method = "  " + h.substr(2, 5) + "  ";
        m.size = get_u32(h, 7);
        m.length = get_u32(h, 11);
        std::int64_t next = 0;
        const int level = get_u8(h, 20);
        const bool read = level <= 1   ? read_old_level(src, pos, h, m, next)
                          : level == 2 ? read_level2(src, pos, h, m, next)
                                       : false;
        if (!read || next > src.size()) break;
        if (!visitor.member(m)) break;
        pos = next;
        h = src.read_at(pos, BASE);
    }
    return Walk::done;
}

}  // namespace tk
