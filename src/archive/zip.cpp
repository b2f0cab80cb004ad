// ZIP: local headers ("PK" 3 4 and 26 bytes: method, time, date, CRC-32, sizes, name and
// extra-field lengths), each followed by its name, extra field and data.
//
// A member written with a data descriptor (flag bit 3, as an archiver writing to a pipe
// leaves it) has 0 for its CRC and compressed size in the local header; its real values
// are taken from the central directory, found through the end record.
//
// ZIP64: a size or offset of 0xFFFFFFFF stands for the 64-bit value in the member's extra
// field of type 1 (the original size, the compressed size and the local header's offset,
// each there only when its 32-bit field is 0xFFFFFFFF); the central directory of such an
// archive is found through the ZIP64 end record, which a locator right before the end record
// points to; an archiver writing ZIP64 to a pipe leaves none and gives the directory's offset
// as 0xFFFFFFFF, and the directory is then taken as lying right before the end record. The
// first part of a split archive begins with a marker ("PK" 7 8, or "PK00"
// from older archivers) before the first local header; it lists as far as its members go.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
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
constexpr std::size_t ZIP64_LOCATOR = 20;
constexpr std::size_t ZIP64_END = 56;
constexpr std::uint16_t FLAG_DESCRIPTOR = 0x0008;
constexpr std::uint32_t WIDE = 0xFFFFFFFF;  // the value is in the ZIP64 extra field
constexpr std::uint16_t EXTRA_ZIP64 = 0x0001;

const char* method_text(int method) {
    static const char* const texts[] = {"  Stored  ", "  Shrunk  ", " Reduce(1)", " Reduce(2)",
                                        " Reduce(3)", " Reduce(4)", " Imploded "};
    if (method >= 0 && method <= 6) return texts[method];
    switch (method) {
        case 8:
            return " Deflated ";
        case 9:
            return "Deflate64 ";
        case 12:
            return "  BZip2   ";
        case 14:
            return "   LZMA   ";
        case 93:
            return "Zstandard ";
        case 95:
            return "    XZ    ";
        case 98:
            return "   PPMd   ";
        case 99:
            return "   AES    ";
        default:
            return " Unknown  ";
    }
}

// The 64-bit values of a ZIP64 extra field for those of `fields` that are WIDE, in order;
// the others stay. False when a wide value is missing.
bool widen(std::string_view extra, std::initializer_list<std::int64_t*> fields) {
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        const std::size_t size = host::get_u16(extra, at + 2);
        if (at + 4 + size > extra.size()) break;
        if (host::get_u16(extra, at) == EXTRA_ZIP64) {
            std::size_t v = at + 4;
            for (std::int64_t* f : fields) {
                if (*f != WIDE) continue;
                if (v + 8 > at + 4 + size) return false;
                const std::uint64_t wide =
                    host::get_u32(extra, v) | (std::uint64_t{host::get_u32(extra, v + 4)} << 32);
                if (wide > static_cast<std::uint64_t>(INT64_MAX)) return false;
                *f = static_cast<std::int64_t>(wide);
                v += 8;
            }
            return true;
        }
        at += 4 + size;
    }
    for (std::int64_t* f : fields)
        if (*f == WIDE) return false;
    return true;
}

struct CentralEntry {
    std::int64_t local_offset = 0;
    std::uint32_t crc = 0;
    std::int64_t size = 0;
    std::int64_t length = 0;
    bool wide = false;  // sizes from the ZIP64 extra field
};

// The central directory's place from the ZIP64 end record, when a locator lies right
// before the end record at `end_pos`.
bool zip64_directory(const ByteSource& src, std::int64_t end_pos, std::int64_t& dir_pos,
                     std::int64_t& dir_size) {
    const std::string locator = src.read_at(end_pos - ZIP64_LOCATOR, ZIP64_LOCATOR);
    if (locator.size() < ZIP64_LOCATOR || locator.compare(0, 4, "PK\x06\x07") != 0) return false;
    const std::uint64_t record = host::get_u32(locator, 8);  // an offset past 4 GiB is not followed
    if (host::get_u32(locator, 12) != 0) return false;
    const std::string r = src.read_at(static_cast<std::int64_t>(record), ZIP64_END);
    if (r.size() < ZIP64_END || r.compare(0, 4, "PK\x06\x06") != 0) return false;
    if (host::get_u32(r, 44) != 0 || host::get_u32(r, 52) != 0) return false;
    dir_size = host::get_u32(r, 40);
    dir_pos = host::get_u32(r, 48);
    return true;
}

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
        std::int64_t dir_size = get_u32(tail, at + 12), dir_pos = get_u32(tail, at + 16);
        if ((dir_size == WIDE || dir_pos == WIDE) &&
            !zip64_directory(src, end_pos, dir_pos, dir_size) && dir_pos == WIDE &&
            dir_size != WIDE)
            dir_pos = end_pos - dir_size;  // no ZIP64 end record: the directory ends here
        if (dir_pos + dir_size > end_pos) continue;
        // Entry by entry, at most as many as the end record can count.
        const std::int64_t dir_end = dir_pos + dir_size;
        for (std::int64_t p = dir_pos; p < dir_end && entries.size() < CENTRAL_MAX;) {
            const std::string e = src.read_at(p, CENTRAL_HEADER);
            if (e.size() < CENTRAL_HEADER || e.compare(0, 4, "PK\x01\x02") != 0) break;
            CentralEntry entry{get_u32(e, 42), get_u32(e, 16), get_u32(e, 20), get_u32(e, 24)};
            const std::uint16_t name_length = get_u16(e, 28), extra_length = get_u16(e, 30);
            if (entry.length == WIDE || entry.size == WIDE || entry.local_offset == WIDE) {
                const std::string extra =
                    src.read_at(p + CENTRAL_HEADER + name_length, extra_length);
                if (!widen(extra, {&entry.length, &entry.size, &entry.local_offset})) break;
                entry.wide = true;
            }
            entries.push_back(entry);
            p += static_cast<std::int64_t>(CENTRAL_HEADER) + name_length + extra_length +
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
    const std::string marker = src.read_at(0, 4);
    if (marker == "PK\x07\x08" || marker == "PK00") pos = 4;  // a split archive's first part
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
        bool wide = false;
        if (m.size == WIDE || m.length == WIDE) {
            const std::string extra = src.read_at(name_pos + name_length, extra_length);
            if (!widen(extra, {&m.length, &m.size})) break;
            wide = true;
        }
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
            // The descriptor after the data: CRC and two sizes (of 8 bytes each in a ZIP64
            // archive), with or without its signature.
            next = data + m.size;
            const std::int64_t sizes = wide || found->wide ? 16 : 8;
            next += (src.read_at(next, 4) == "PK\x07\x08" ? 8 : 4) + sizes;
        }
        m.crc = static_cast<std::uint16_t>(crc & 0xFFFF);
        if (next > src.size()) break;  // the data reaches past the end
        if (!visitor.member(m)) break;
        pos = next;
    }
    return Walk::done;
}

}  // namespace tk
