// ZOO: a 34-byte archive header beginning "ZOO" that gives the first directory entry's
// offset (at 24); each entry gives the next one's offset (at 6) and its data's (at 10),
// which is 0 in the entry that ends the chain. The CRC shown is the member's own (at 18);
// the one at 54 is that of the directory entry.
#include "archive/walkers.h"
#include "host/files/dos_case.h"
#include "host/little_endian.h"

namespace tk {

namespace {

constexpr std::size_t ARCHIVE_HEADER = 34;
constexpr std::size_t ENTRY_READ = 572;
// An entry is whole when its fixed part (up to the entry's own CRC field at 54) is there;
// the last entries of a small archive lie closer than 572 bytes to the end of the file.
constexpr std::size_t ENTRY_FIXED = 56;

const char* method_text(int method) {
    return method == 0   ? "  Stored  "
           : method == 1 ? " Norm LZW "
           : method == 2 ? "   LH5    "
                         : "  Unknown ";
}

}  // namespace

Walk walk_zoo(const ByteSource& src, MemberVisitor& visitor) {
    using host::get_u16, host::get_u32;
    const std::string head = src.read_at(0, ARCHIVE_HEADER);
    if (head.size() < ARCHIVE_HEADER) return Walk::not_format;
    for (int i = 0; i < 3; ++i)
        if (host::upper_key(static_cast<unsigned char>(head[i])) != "ZOO"[i])
            return Walk::not_format;
    visitor.begin();
    std::int64_t pos = get_u32(head, 24);
    std::int64_t previous = -1;
    while (pos > previous) {  // every entry lies after the one before: no cycles
        const std::string e = src.read_at(pos, ENTRY_READ);
        if (e.size() < ENTRY_FIXED || get_u32(e, 10) == 0) break;
        ArchiveMember m;
        m.method = method_text(static_cast<unsigned char>(e[5]));
        m.date = get_u16(e, 14);
        m.time = get_u16(e, 16);
        m.length = get_u32(e, 20);
        m.size = get_u32(e, 24);
        m.name = archive_detail::field_name(std::string_view(e).substr(38, 13));
        m.crc = get_u16(e, 18);
        m.data_at = get_u32(e, 10);
        m.method_id = static_cast<unsigned char>(e[5]);
        if (!visitor.member(m)) break;
        previous = pos;
        pos = get_u32(e, 6);
    }
    return Walk::done;
}

}  // namespace tk
