/*
 * Builds small archives in memory, byte by byte, so that readers can be tested on headers whose
 * every field is known. Each builder walks the member list once, fills a zeroed header at fixed
 * offsets, and appends it with filler data to a growing string. That string's size is therefore
 * the current file offset, and the positions stored in headers are taken from it. Sizes, methods
 * and CRCs are written as the member gives them; nothing is compressed or calculated from the
 * data, so these members can be listed but their CRCs need not match.
 */
#include "editor/archive_layouts.h"

#include <algorithm>
#include <utility>

#include "host/dos_time.h"
#include "host/little_endian.h"

namespace tk::test {

namespace {

using host::put_u16, host::put_u32, host::put_u8;

// Reads the member's DOS date and time as one stamp and narrows the result to the 32 bits that the
// header fields hold.
std::uint32_t unix_time(const LayoutMember& m) {
    return static_cast<std::uint32_t>(host::from_dos(host::DosStamp{m.date, m.time}));
}

// The filler has the compressed `size`, not `length`, because readers step over that many bytes to
// reach the next header.
std::string data(const LayoutMember& m) {
    return std::string(m.size, 'x');
}

// Call it before the member's header is appended: the archive's size is then the offset at which
// that header will begin.
void record(Starts* starts, const std::string& archive) {
    if (starts) starts->push_back(archive.size());
}

}  // namespace

// The 29-byte header holds the compressed size at 15 and the uncompressed one at 25. The date
// comes before the time here, while ZIP and LHARC have the time first.
std::string arc_layout(const std::vector<LayoutMember>& members, Starts* starts) {
    std::string a;
    for (const LayoutMember& m : members) {
        record(starts, a);
        std::string h(29, '\0');
        put_u8(h, 0, 0x1A);
        put_u8(h, 1, static_cast<std::uint8_t>(m.method));
        host::put_text(h, 2, 13, m.name);
        put_u32(h, 15, m.size);
        put_u16(h, 19, m.date);
        put_u16(h, 21, m.time);
        put_u16(h, 23, static_cast<std::uint16_t>(m.crc));
        put_u32(h, 25, m.length);
        a += h + data(m);
    }
    // The end mark is 0x1A with method 0. The explicit length 2 keeps the zero byte, which would
    // otherwise end the literal.
    return a + std::string("\x1A\0", 2);
}

// Local headers with their data and the central directory grow side by side in one pass, as each
// central entry needs the offset of its local header. The directory always has the true CRC and
// sizes, even when `descriptors` blanks them in the local header.
std::string zip_layout(const std::vector<LayoutMember>& members, bool descriptors, Starts* starts) {
    std::string a, central;
    for (const LayoutMember& m : members) {
        record(starts, a);
        const std::uint32_t offset = static_cast<std::uint32_t>(a.size());
        std::string h(30, '\0');
        h.replace(0, 4, "PK\x03\x04");
        put_u16(h, 4, 20);
        put_u16(h, 6, descriptors ? 8 : 0);
        put_u16(h, 8, static_cast<std::uint16_t>(m.method));
        put_u16(h, 10, m.time);
        put_u16(h, 12, m.date);
        put_u32(h, 14, descriptors ? 0 : m.crc);
        put_u32(h, 18, descriptors ? 0 : m.size);
        // The uncompressed length stays in the local header with descriptors too; only the CRC and
        // the compressed size are blanked.
        put_u32(h, 22, m.length);
        put_u16(h, 26, static_cast<std::uint16_t>(m.name.size()));
        a += h + m.name + data(m);
        if (descriptors) {
            std::string d(16, '\0');
            d.replace(0, 4, "PK\x07\x08");
            put_u32(d, 4, m.crc);
            put_u32(d, 8, m.size);
            put_u32(d, 12, m.length);
            a += d;
        }
        std::string c(46, '\0');
        c.replace(0, 4, "PK\x01\x02");
        put_u16(c, 4, 20);
        put_u16(c, 6, 20);
        put_u16(c, 8, descriptors ? 8 : 0);
        put_u16(c, 10, static_cast<std::uint16_t>(m.method));
        put_u16(c, 12, m.time);
        put_u16(c, 14, m.date);
        put_u32(c, 16, m.crc);
        put_u32(c, 20, m.size);
        put_u32(c, 24, m.length);
        put_u16(c, 28, static_cast<std::uint16_t>(m.name.size()));
        put_u32(c, 42, offset);
        central += c + m.name;
    }
    std::string end(22, '\0');
    end.replace(0, 4, "PK\x05\x06");
    put_u16(end, 8, static_cast<std::uint16_t>(members.size()));
    put_u16(end, 10, static_cast<std::uint16_t>(members.size()));
    put_u32(end, 12, static_cast<std::uint32_t>(central.size()));
    // `a` holds only the local part until the return, so its size is where the central directory
    // starts.
    put_u32(end, 16, static_cast<std::uint32_t>(a.size()));
    return a + central + end;
}

// Levels 3 and 2 have branches of their own that end in `continue`; levels 0 and 1 share the code
// after them. The size at 7 counts only the data, except at level 1, where the extended header is
// included.
std::string lharc_layout(const std::vector<LayoutMember>& members, int level, Starts* starts) {
    std::string a;
    for (const LayoutMember& m : members) {
        record(starts, a);
        const std::string method = "-lh" + std::to_string(m.method) + "-";
        const std::size_t n = m.name.size();
        std::string h(22, '\0');
        h.replace(2, 5, method);
        put_u32(h, 11, m.length);
        put_u8(h, 19, 0x20);
        put_u8(h, 20, static_cast<std::uint8_t>(level));
        if (level == 3) {
            // 32-bit sizes: the whole header's at 24, the first extended header's at 28;
            // a name with "\\" keeps its folder in an extended header of type 2.
            const std::size_t slash = m.name.rfind('\\');
            std::string folder = slash == std::string::npos ? "" : m.name.substr(0, slash + 1);
            std::replace(folder.begin(), folder.end(), '\\', '\xFF');
            const std::string base = slash == std::string::npos ? m.name : m.name.substr(slash + 1);
            std::string exts;
            for (const auto& [type, text] : {std::pair<char, std::string>{'\x01', base},
                                             std::pair<char, std::string>{'\x02', folder}}) {
                if (type == '\x02' && text.empty()) continue;
                std::string e = std::string(1, type) + text + std::string(4, '\0');
                exts += e;
            }
            h.resize(32, '\0');
            put_u16(h, 0, 4);
            put_u32(h, 15, unix_time(m));
            put_u16(h, 21, static_cast<std::uint16_t>(m.crc));
            put_u8(h, 23, 'U');
            // Each extended header's size ends the one before it (the first's at 28).
            std::size_t at = 0;
            std::vector<std::size_t> sizes;
            // Finds each extended header by its type byte: one byte of type, the text, four bytes
            // for the next size. For "DIR\\A.TXT" the sizes are 1+5+4 = 10 and 1+4+4 = 9. So 10
            // goes to offset 28 of the main header, 9 ends the first extended header and 0 ends
            // the last.
            for (std::size_t i = 0; i < exts.size();) {
                const std::size_t size = 1 + (exts[i] == '\x01' ? base.size() : folder.size()) + 4;
                sizes.push_back(size);
                i += size;
            }
            for (std::size_t k = 0; k < sizes.size(); ++k) {
                const std::uint32_t following =
                    k + 1 < sizes.size() ? static_cast<std::uint32_t>(sizes[k + 1]) : 0;
                put_u32(exts, at + sizes[k] - 4, following);
                at += sizes[k];
            }
            put_u32(h, 28, sizes.empty() ? 0 : static_cast<std::uint32_t>(sizes[0]));
            h += exts;
            // Set after the extended headers are appended, since it counts them: 32 + 19 = 51 in
            // the example above.
            put_u32(h, 24, static_cast<std::uint32_t>(h.size()));
            put_u32(h, 7, m.size);
            a += h + data(m);
            continue;
        }
        if (level == 2) {
            // CRC, OS id, then an extended header of type 1 with the name.
            put_u16(h, 15, static_cast<std::uint16_t>(unix_time(m) & 0xFFFF));
            // Low word first, so the two halves at 15 and 17 read as one little-endian 32-bit
            // time.
            put_u16(h, 17, static_cast<std::uint16_t>(unix_time(m) >> 16));
            std::string rest(5, '\0');
            put_u8(rest, 2, 'U');
            const std::uint16_t ext = static_cast<std::uint16_t>(n + 3);
            put_u16(rest, 3, ext);
            std::string name_ext = "\x01" + m.name + std::string(2, '\0');
            // Drops the byte at 21, so that `rest` starts there: the CRC at 21, the OS id at 23
            // and the first extended header's size at 24.
            h.resize(21);
            h += rest + name_ext;
            put_u16(h, 21, static_cast<std::uint16_t>(m.crc));
            put_u16(h, 0, static_cast<std::uint16_t>(h.size()));
            put_u32(h, 7, m.size);
            a += h + data(m);
            continue;
        }
        put_u16(h, 15, m.time);
        put_u16(h, 17, m.date);
        put_u8(h, 21, static_cast<std::uint8_t>(n));
        h += m.name;
        std::string crc(2, '\0');
        put_u16(crc, 0, static_cast<std::uint16_t>(m.crc));
        h += crc;
        std::string extended;
        if (level == 1) {
            // OS id and one extended header (type 0x54, a Unix time), counted in the size.
            h += "U";
            // 7 is the extended header's whole size: type, four bytes of time and a zero next size
            // that ends the chain.
            h += std::string("\x07\x00", 2);
            extended = std::string(7, '\0');
            put_u8(extended, 0, 0x54);
            put_u32(extended, 1, unix_time(m));
        }
        // Leaves out the size byte itself and the checksum byte after it. A nine-letter name gives
        // 31 at level 0 and 34 at level 1. As the field is one byte, names can have at most 233
        // characters at level 0 and 230 at level 1.
        put_u8(h, 0, static_cast<std::uint8_t>(h.size() - 2));
        put_u32(h, 7, static_cast<std::uint32_t>(m.size + extended.size()));
        a += h + extended + data(m);
    }
    // A header size of zero ends the archive.
    return a + std::string(1, '\0');
}

namespace {

// `b` begins with the size word, so an offset here is two more than in the header proper. The size
// counts neither the mark 0x60 0xEA nor that word, nor the six bytes after the comment: "TEST.ARJ"
// gives 30 + 8 + 2 = 40.
std::string arj_header(const LayoutMember& m, bool unix_host, int file_type, bool main) {
    std::string b(32, '\0');  // the size word and the 30-byte fixed part
    put_u8(b, 2, 30);
    put_u8(b, 3, 11);
    put_u8(b, 4, 1);
    put_u8(b, 5, unix_host ? 2 : 0);
    put_u8(b, 7, static_cast<std::uint8_t>(m.method));
    put_u8(b, 8, static_cast<std::uint8_t>(file_type));
    if (unix_host) {
        put_u32(b, 10, unix_time(m));
    } else {
        put_u16(b, 10, m.time);
        put_u16(b, 12, m.date);
    }
    // A main header holds its modification time where a member has its compressed size.
    put_u32(b, 14,
            main ? (unix_host ? unix_time(m) : (std::uint32_t{m.date} << 16) | m.time) : m.size);
    put_u32(b, 18, m.length);
    put_u32(b, 22, m.crc);
    b += m.name + std::string(2, '\0');  // name and an empty comment
    put_u16(b, 0, static_cast<std::uint16_t>(b.size() - 2));
    return "\x60\xEA" + b + std::string(4, '\0') + std::string(2, '\0');
}

}  // namespace

std::string arj_layout(const std::vector<LayoutMember>& members, bool unix_host,
                       std::uint16_t main_date, std::uint16_t main_time, Starts* starts) {
    LayoutMember main;
    main.name = "TEST.ARJ";
    main.date = main_date;
    main.time = main_time;
    std::string a = arj_header(main, unix_host, 2, true);
    for (const LayoutMember& m : members) {
        record(starts, a);
        a += arj_header(m, unix_host, 0, false) + data(m);
    }
    // The mark followed by a header size of zero ends the archive.
    return a + std::string("\x60\xEA\0\0", 4);
}

namespace {

constexpr std::uint32_t ZOO_TAG = 0xFDC4A7DC;
constexpr std::size_t ZOO_ENTRY = 56;

// Both offsets count from the start of the archive. Without a member the entry keeps only its tag,
// type and zero offsets; a zero `next` ends the chain.
std::string zoo_entry(const LayoutMember* m, std::uint32_t next, std::uint32_t data_at) {
    std::string e(ZOO_ENTRY, '\0');
    put_u32(e, 0, ZOO_TAG);
    put_u8(e, 4, 2);
    put_u32(e, 6, next);
    put_u32(e, 10, data_at);
    if (m) {
        put_u8(e, 5, static_cast<std::uint8_t>(m->method));
        put_u16(e, 14, m->date);
        put_u16(e, 16, m->time);
        put_u16(e, 18, static_cast<std::uint16_t>(m->crc));
        put_u32(e, 20, m->length);
        put_u32(e, 24, m->size);
        put_u8(e, 28, 2);
        put_u8(e, 29, 1);
        host::put_text(e, 38, 13, m->name);
        put_u16(e, 54, static_cast<std::uint16_t>(m->crc ^ 0xFFFF));
    }
    return e;
}

}  // namespace

std::string zoo_layout(const std::vector<LayoutMember>& members, Starts* starts) {
    std::string a = "ZOO 2.10 Archive.\x1A";
    a.resize(34, '\0');
    put_u32(a, 20, ZOO_TAG);
    put_u32(a, 24, 34);
    // The negative of the first entry's offset at 24: the two fields add up to zero in 32 bits,
    // which lets a reader check the header.
    put_u32(a, 28, static_cast<std::uint32_t>(-34));
    put_u8(a, 32, 2);
    put_u8(a, 33, 0);
    for (const LayoutMember& m : members) {
        record(starts, a);
        const std::uint32_t at = static_cast<std::uint32_t>(a.size());
        const std::uint32_t data_at = at + ZOO_ENTRY;
        // The next entry starts right after this one's data. With 50 data bytes the first entry is
        // at 34, its data at 90 and the next entry at 140. After the last member that is where the
        // closing entry lands.
        a += zoo_entry(&m, data_at + m.size, data_at) + data(m);
    }
    return a + zoo_entry(nullptr, 0, 0);
}

// The reverse of the other layouts: all data first, then the directory, then a trailer that is
// found from the end of the file. The trailer gives its own size, the size of an entry and the
// number of entries, from which a reader works back to the directory.
std::string dwc_layout(const std::vector<LayoutMember>& members, char first_byte) {
    std::string a, entries;
    for (const LayoutMember& m : members) {
        std::string e(34, '\0');
        host::put_text(e, 0, 13, m.name);
        put_u32(e, 13, m.length);
        put_u32(e, 17, unix_time(m));
        put_u32(e, 21, m.size);
        // Taken before the data is appended, so the first member's offset is 0.
        put_u32(e, 25, static_cast<std::uint32_t>(a.size()));
        put_u8(e, 29, static_cast<std::uint8_t>(m.method));
        put_u16(e, 32, static_cast<std::uint16_t>(m.crc));
        entries += e;
        a += data(m);
    }
    // With no members, or only empty ones, there is no byte to replace.
    if (!a.empty()) a[0] = first_byte;
    std::string t(27, '\0');
    put_u16(t, 0, 27);
    put_u8(t, 2, 34);
    put_u16(t, 20, static_cast<std::uint16_t>(members.size()));
    t.replace(24, 3, "DWC");
    return a + entries + t;
}

}  // namespace tk::test
