// ARC and PAK: each entry is a marker byte 0x1A, a method byte and a 27-byte header
// (name 13, compressed size 4, date 2, time 2, CRC 2, length 4), then the data. A method
// of 0, or above the highest one known, ends the archive.
#include "archive/walkers.h"
#include "host/little_endian.h"

namespace tk {

namespace {

constexpr std::size_t HEADER_SIZE = 27;

const char* method_text(int method) {
    static const char* const texts[] = {"    --    ", "  Stored  ", "  Packed  ", " Squeezed ",
                                        " Crunched ", " Crunched ", " Crunched ", " Crunched ",
                                        " Squashed ", "  Crushed ", "Distilled "};
    return method >= 1 && method <= 11 ? texts[method - 1] : "  Unknown ";
}

}  // namespace

Walk walk_arc(const ByteSource& src, int highest_method, MemberVisitor& visitor) {
    using host::get_u16, host::get_u32;
    visitor.begin();
    std::int64_t pos = 0;  // the marker byte of the entry
    for (;;) {
        const std::string method_byte = src.read_at(pos + 1, 1);
        if (method_byte.empty()) break;
        const int method = static_cast<unsigned char>(method_byte[0]);
        if (method < 1 || method > highest_method) break;
        const std::string h = src.read_at(pos + 2, HEADER_SIZE);
        if (h.size() < HEADER_SIZE) break;
        ArchiveMember m;
        m.name = archive_detail::field_name(std::string_view(h).substr(0, 13));
        m.method = method_text(method);
        m.size = get_u32(h, 13);
        m.date = get_u16(h, 17);
        m.time = get_u16(h, 19);
        m.crc = get_u16(h, 21);
        m.length = get_u32(h, 23);
        const std::int64_t data = pos + 2 + static_cast<std::int64_t>(HEADER_SIZE);
        m.data_at = data;
        m.method_id = method;
        const std::int64_t next = data + m.size;
        if (next > src.size()) break;  // the data reaches past the end
        if (!visitor.member(m)) break;
        pos = next;
    }
    return Walk::done;
}

}  // namespace tk
