// ZIP: local headers ("PK" 3 4 and 26 bytes: method, time, date, CRC-32, sizes, name and
// extra-field lengths), each followed by its name, extra field and data.
//
// A member written with a data descriptor (flag bit 3, as an archiver writing to a pipe
// leaves it) has 0 for its CRC and compressed size in the local header; its real values
// are taken from the central directory, found through the end record.
#include <algorithm>
#include <vector>

#include "archive/walkers.h"
#include "host/little_endian.h"

namespace tk {

namespace {

using host::get_u16, host::get_u32;

constexpr std::size_t LOCAL_HEADER = 30;  // with the signature
constexpr std::size_t CENTRAL_HEADER = 46;
constexpr std::size_t CENTRAL_MAX = 0xFFFF;  // the end record's count field
constexpr std::size_t END_RECORD = 22;
constexpr std::size_t END_SEARCH = END_RECORD + 0xFFFF;  // the record and a longest comment
constexpr std::uint16_t FLAG_DESCRIPTOR = 0x0008;

const char* method_text(int method) {
    static const char* const texts[] = {"  Stored  ", "  Shrunk  ", " Reduce(1)", " Reduce(2)",
                                        " Reduce(3)", " Reduce(4)", " Imploded "};
    return method >= 0 && method <= 6 ? texts[method] : " Unknown  ";
}

struct CentralEntry {
    std::int64_t local_offset = 0;
    std::uint32_t crc = 0;
    std::uint32_t size = 0;
    std::uint32_t length = 0;
};

// The central directory's entries in the order of their local headers; empty when the
// end record cannot be found or the directory does not lie inside the file.
std::vector<CentralEntry> read_central_directory(const ByteSource& src) {
    std::vector<CentralEntry> entries;
    const std::int64_t tail_start = std::max<std::int64_t>(0, src.size() - END_SEARCH);
    const std::string tail =
        src.read_at(tail_start, static_cast<std::size_t>(src.size() - tail_start));
    if (tail.size() < END_RECORD) return entries;
    std::size_t at = tail.size() - END_RECORD + 1;
    while (at-- > 0) {
        if (tail.compare(at, 4, "PK\x05\x06") != 0) continue;
        const std::int64_t end_pos = tail_start + static_cast<std::int64_t>(at);
        const std::int64_t dir_size = get_u32(tail, at + 12), dir_pos = get_u32(tail, at + 16);
        if (dir_pos + dir_size > end_pos) continue;
        // Entry by entry, at most as many as the end record can count.
        const std::int64_t dir_end = dir_pos + dir_size;
        for (std::int64_t p = dir_pos; p < dir_end && entries.size() < CENTRAL_MAX;) {
            const std::string e = src.read_at(p, CENTRAL_HEADER);
            if (e.size() < CENTRAL_HEADER || e.compare(0, 4, "PK\x01\x02") != 0) break;
            entries.push_back({get_u32(e, 42), get_u32(e, 16), get_u32(e, 20), get_u32(e, 24)});
            p += static_cast<std::int64_t>(CENTRAL_HEADER) + get_u16(e, 28) + get_u16(e, 30) +
                 get_u16(e, 32);
        }
        break;
    }
    std::sort(entries.begin(), entries.end(), [](const CentralEntry& a, const CentralEntry& b) {
        return a.local_offset < b.local_offset;
    });
    return entries;
}

}  // namespace

Walk walk_zip(const ByteSource& src, MemberVisitor& visitor) {
    visitor.begin();
    std::vector<CentralEntry> central;
    bool central_read = false;
    std::int64_t pos = 0;
    for (;;) {
        const std::string h = src.read_at(pos, LOCAL_HEADER);
        if (h.size() < LOCAL_HEADER || h[2] != '\x03' || h[3] != '\x04') break;
        ArchiveMember m;
        const std::uint16_t flags = get_u16(h, 6);
        m.method = method_text(get_u16(h, 8));
        m.time = get_u16(h, 10);
        m.date = get_u16(h, 12);
        std::uint32_t crc = get_u32(h, 14);
        m.size = get_u32(h, 18);
        m.length = get_u32(h, 22);
        const std::uint16_t name_length = get_u16(h, 26), extra_length = get_u16(h, 28);
        const std::int64_t name_pos = pos + static_cast<std::int64_t>(LOCAL_HEADER);
        m.name = archive_detail::field_name(
            src.read_at(name_pos, std::min<std::size_t>(name_length, ARCHIVE_NAME_MAX)));
        const std::int64_t data = name_pos + name_length + extra_length;
        std::int64_t next = data + m.size;
        if (flags & FLAG_DESCRIPTOR) {
            if (!central_read) {
                central = read_central_directory(src);
                central_read = true;
            }
            const auto found = std::lower_bound(
                central.begin(), central.end(), pos,
                [](const CentralEntry& e, std::int64_t offset) { return e.local_offset < offset; });
            if (found == central.end() || found->local_offset != pos) break;
            crc = found->crc;
            m.size = found->size;
            m.length = found->length;
            // The descriptor after the data: CRC and two sizes, with or without its signature.
            next = data + m.size;
            next += src.read_at(next, 4) == "PK\x07\x08" ? 16 : 12;
        }
        m.crc = static_cast<std::uint16_t>(crc & 0xFFFF);
        if (next > src.size()) break;  // the data reaches past the end
        if (!visitor.member(m)) break;
        pos = next;
    }
    return Walk::done;
}

}  // namespace tk
