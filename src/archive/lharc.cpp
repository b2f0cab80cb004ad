// LHARC (LHA): a header per member, then its data; a 0 byte ends the archive. The method
// ("-lh?-", "-lz4-", ...) is at 2, the compressed and the original size at 7 and 11, the
// header level at 20.
//   Levels 0 and 1: the header size is the byte at 0 (not counting the first two bytes),
//     a DOS time and date at 15 and 17, the name length at 21, the name and the CRC.
//     Level 1 has extended headers after the basic header, counted in the compressed size.
//   Level 2: the whole header's size is the word at 0, a Unix time at 15, the CRC at 21;
//     the name is in an extended header of type 1 (extended headers begin at 24, each
//     with its size in front).
//   Level 3: the word at 0 is 4 (the size of the size fields), a Unix time at 15, the CRC
//     at 21, the whole header's size as a 32-bit value at 24 and the first extended
//     header's size at 28; the extended headers, with 32-bit sizes, begin at 32.
// An extended header of type 2 holds the member's folder, its parts ended by 0xFF; the name
// shown is the folder and the name joined with "\" (a folder entry, "-lhd-", shows the
// folder alone).
// The next header lies right after the data, found from the header's own size. A member
// whose header is whole is listed even when its data runs past the end of the file (the
// last member of a cut archive); the walk ends there.
#include <algorithm>

#include "archive/walkers.h"
#include "host/little_endian.h"

namespace tk {

namespace {

using host::get_u16, host::get_u32, host::get_u8;

constexpr std::size_t BASE = 22;
constexpr std::size_t LEVEL2_MIN = 26;  // up to the first extended header's size
constexpr std::size_t LEVEL3_MIN = 32;
constexpr std::size_t LEVEL3_MAX = 1 << 20;  // a longer header is taken as damaged
constexpr int EXTENDED_MAX = 64;             // extended headers followed after one basic header
constexpr int TYPE_NAME = 1, TYPE_FOLDER = 2;

// The folder of an extended header of type 2: its 0xFF separators as "\", none at the end.
std::string folder_name(std::string_view data) {
    std::string folder(data.substr(0, data.find('\0')));
    std::replace(folder.begin(), folder.end(), '\xFF', '\\');
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    return folder;
}

// One extended header's type and data: the name or the folder.
void extended(int type, std::string_view data, std::string& name, std::string& folder) {
    if (type == TYPE_NAME && name.empty()) name = std::string(data.substr(0, data.find('\0')));
    if (type == TYPE_FOLDER) folder = folder_name(data);
}

// The name shown: the folder and the name joined, no separator at the end (a folder entry
// of level 0 has one in its name).
void set_name(ArchiveMember& m, const std::string& name, const std::string& folder) {
    std::string joined = folder.empty() ? name : name.empty() ? folder : folder + "\\" + name;
    while (joined.size() > 1 && (joined.back() == '\\' || joined.back() == '/'))
        joined.pop_back();
    m.name = archive_detail::field_name(joined);
}

// Level 0 or 1: false when the header is damaged.
bool read_old_level(const ByteSource& src, std::int64_t pos, std::string_view h, ArchiveMember& m,
                    std::int64_t& next) {
    const std::size_t header_size = get_u8(h, 0);
    const std::size_t name_length = get_u8(h, 21);
    if (BASE + name_length + 2 > 2 + header_size) return false;  // name and CRC inside
    const std::string tail = src.read_at(pos + static_cast<std::int64_t>(BASE), name_length + 2);
    if (tail.size() < name_length + 2) return false;
    std::string name = archive_detail::field_name(std::string_view(tail).substr(0, name_length));
    std::string folder;
    m.crc = get_u16(tail, name_length);
    m.time = get_u16(h, 15);
    m.date = get_u16(h, 17);
    next = pos + 2 + static_cast<std::int64_t>(header_size) + m.size;
    if (get_u8(h, 20) == 1) {
        // The extended headers after the basic header are counted in the compressed size;
        // the size shown is that of the data alone.
        std::int64_t at = pos + 2 + static_cast<std::int64_t>(header_size), taken = 0;
        const std::string first_size = src.read_at(at - 2, 2);
        if (first_size.size() < 2) return false;  // the basic header is cut
        std::size_t size = get_u16(first_size, 0);
        for (int n = 0; size >= 3 && taken + static_cast<std::int64_t>(size) <= m.size; ++n) {
            if (n == EXTENDED_MAX) return false;
            const std::string e = src.read_at(at, size);
            if (e.size() < size) return false;
            std::string ext_name;
            extended(get_u8(e, 0), std::string_view(e).substr(1, size - 3), ext_name, folder);
            if (name.empty() && !ext_name.empty()) name = ext_name;
            taken += static_cast<std::int64_t>(size);
            at += static_cast<std::int64_t>(size);
            size = get_u16(e, size - 2);
        }
        m.size -= taken;
    }
    set_name(m, name, folder);
    return true;
}

bool read_level2(const ByteSource& src, std::int64_t pos, std::string_view h, ArchiveMember& m,
                 std::int64_t& next) {
    const std::size_t header_size = get_u16(h, 0);
    if (header_size < LEVEL2_MIN) return false;
    const std::string header = src.read_at(pos, header_size);
    if (header.size() < header_size) return false;
    archive_detail::unix_to_member(get_u32(header, 15), m);
    m.crc = get_u16(header, 21);
    // Extended headers: type byte, data, and the next one's size (0 after the last).
    std::string name, folder;
    std::size_t at = 26, size = get_u16(header, 24);
    while (size >= 3 && at + size <= header_size) {
        extended(get_u8(header, at), std::string_view(header).substr(at + 1, size - 3), name,
                 folder);
        const std::size_t following = get_u16(header, at + size - 2);
        at += size;
        size = following;
    }
    set_name(m, name, folder);
    next = pos + static_cast<std::int64_t>(header_size) + m.size;
    return true;
}

bool read_level3(const ByteSource& src, std::int64_t pos, std::string_view h, ArchiveMember& m,
                 std::int64_t& next) {
    if (get_u16(h, 0) != 4) return false;
    const std::string fixed = src.read_at(pos, LEVEL3_MIN);
    if (fixed.size() < LEVEL3_MIN) return false;
    const std::size_t header_size = get_u32(fixed, 24);
    if (header_size < LEVEL3_MIN || header_size > LEVEL3_MAX) return false;
    const std::string header = src.read_at(pos, header_size);
    if (header.size() < header_size) return false;
    archive_detail::unix_to_member(get_u32(header, 15), m);
    m.crc = get_u16(header, 21);
    std::string name, folder;
    std::size_t at = LEVEL3_MIN, size = get_u32(header, 28);
    while (size >= 5 && size <= header_size && at + size <= header_size) {
        extended(get_u8(header, at), std::string_view(header).substr(at + 1, size - 5), name,
                 folder);
        const std::size_t following = get_u32(header, at + size - 4);
        at += size;
        size = following;
    }
    set_name(m, name, folder);
    next = pos + static_cast<std::int64_t>(header_size) + m.size;
    return true;
}

}  // namespace

bool lharc_method(std::string_view f) {
    if (f.size() != 5 || f[0] != '-' || f[1] != 'l' || f[4] != '-') return false;
    if (f[2] == 'h') return (f[3] >= '0' && f[3] <= '9') || f[3] == 'd';
    return f[2] == 'z' && (f[3] == '4' || f[3] == '5' || f[3] == 's');
}

Walk walk_lharc(const ByteSource& src, MemberVisitor& visitor) {
    std::int64_t pos = 0;
    std::string h = src.read_at(pos, BASE);
    if (h.size() < BASE || !lharc_method(std::string_view(h).substr(2, 5))) return Walk::not_format;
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
                          : level == 3 ? read_level3(src, pos, h, m, next)
                                       : false;
        if (!read) break;
        m.data_at = next - m.size;
        if (h[4] == 'h' && h[5] >= '0' && h[5] <= '9') m.method_id = h[5] - '0';
        if (!visitor.member(m)) break;
        if (next > src.size()) break;  // the data runs past the end: nothing follows
        pos = next;
        h = src.read_at(pos, BASE);
    }
    return Walk::done;
}

}  // namespace tk
