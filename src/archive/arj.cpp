// ARJ: every header begins with the id 0x60 0xEA and the basic header's size (0 in the
// header that ends the archive). The basic header holds its fixed part's size (at 2 after
// the id), the host system (5), the flags (6), the method (7), the file type (8), the time
// stamp (10), the compressed and the original size (14, 18) and the CRC-32 (22); the name
// follows the fixed part. After the basic header come its CRC (4 bytes) and the extended headers,
// each with its size in front (a size of 0 ends them), then the data.
//
// The first header is the archive's main header (file type 2). Archives made on Unix
// (host system 2) hold Unix times in the time stamp field.
#include "archive/walkers.h"
#include "host/little_endian.h"

namespace tk {

namespace {

using host::get_u16, host::get_u32, host::get_u8;

constexpr std::size_t BASIC_MIN = 32, BASIC_MAX = 2600;
constexpr int HOST_UNIX = 2, TYPE_MAIN = 2;
constexpr int FLAG_GARBLED = 0x01;  // the member is encrypted
constexpr int EXTENDED_MAX = 64;    // extended headers followed after one basic header

const char* method_text(int method) {
    static const char* const texts[] = {"  Stored", " Maximum", " Medium", " Minimum", " Fast"};
    return method >= 0 && method <= 4 ? texts[method] : " Unknown";
}

}  // namespace

Walk walk_arj(const ByteSource& src, MemberVisitor& visitor) {
    visitor.begin();
    std::int64_t pos = 0;
    for (bool first = true;; first = false) {
        if (src.read_at(pos, 2) != "\x60\xEA") break;
        const std::size_t basic_size = get_u16(src.read_at(pos + 2, 2), 0);
        if (basic_size < BASIC_MIN || basic_size > BASIC_MAX) break;  // also the end header
        // The basic header counted from its size word.
        const std::string b = src.read_at(pos + 2, basic_size + 2);
        if (b.size() < basic_size + 2) break;
        ArchiveMember m;
        const std::size_t fixed_part = get_u8(b, 2);
        const int host_os = get_u8(b, 5);
        m.method = method_text(get_u8(b, 7));
        m.is_member = !(first && get_u8(b, 8) == TYPE_MAIN);
        if (host_os == HOST_UNIX)
            archive_detail::unix_to_member(get_u32(b, 10), m);
        else {
            m.time = get_u16(b, 10);
            m.date = get_u16(b, 12);
        }
        m.size = m.is_member ? get_u32(b, 14) : 0;
        m.length = get_u32(b, 18);
        m.crc = get_u16(b, 22);
        // The name begins after the fixed part (30 bytes in the oldest archives).
        const std::size_t name_at = 2 + (fixed_part > 30 ? fixed_part : 30);
        if (name_at < b.size()) {
            std::string name = archive_detail::field_name(std::string_view(b).substr(name_at));
            const std::size_t slash = name.rfind('/');
            m.name = slash == std::string::npos ? name : name.substr(slash + 1);
            m.nested = slash != std::string::npos;
        }
        // The header's CRC, then the extended headers.
        std::int64_t at = pos + 2 + static_cast<std::int64_t>(b.size()) + 4;
        bool whole = true;
        for (int n = 0;; ++n) {
            const std::string size_word = src.read_at(at, 2);
            if (size_word.size() < 2 || n == EXTENDED_MAX) {
                whole = false;
                break;
            }
            const std::uint16_t extended = get_u16(size_word, 0);
            at += 2;
            if (extended == 0) break;
            at += extended + 4;
        }
        const std::int64_t next = at + m.size;
        m.encrypted = (get_u8(b, 6) & FLAG_GARBLED) != 0;
        m.data_at = at;
        m.method_id = get_u8(b, 7);
        if (!whole || next > src.size()) break;
        if (!visitor.member(m)) break;
        pos = next;
    }
    return Walk::done;
}

}  // namespace tk
