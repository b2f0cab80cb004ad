#include "sample-bbs/sample_archives.h"

#include <stdexcept>
#include <string_view>

#include "editor/archive_layouts.h"
#include "host/little_endian.h"

namespace tk::sample {
namespace {

// Members are dated a few days before the sample's file time, each a minute after the last.
constexpr std::uint16_t kMemberDate = test::dos_date(1992, 3, 10);

// The layouts' data bytes.
constexpr char kFiller = 'x';

std::uint32_t crc32_of(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::uint32_t crc32_of(std::uint32_t length) {
    return crc32_of(std::string(length, kFiller));
}

// CRC-16 with the polynomial 0xA001, as ARC, ZOO and LHARC keep it.
std::uint32_t crc16_of(std::uint32_t length) {
    std::uint16_t crc = 0;
    for (std::uint32_t i = 0; i < length; ++i) {
        crc = static_cast<std::uint16_t>(crc ^ static_cast<unsigned char>(kFiller));
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc >> 1) ^ (0xA001u & (0u - (crc & 1u))));
    }
    return crc;
}

std::vector<test::LayoutMember> stored(const std::vector<ArchiveEntry>& members, bool crc32,
                                       int method) {
    std::vector<test::LayoutMember> out;
    int minute = 0;
    for (const auto& [name, length] : members) {
        test::LayoutMember m;
        m.name = name;
        m.length = m.size = length;
        m.date = kMemberDate;
        m.time = test::dos_time(10, minute++);
        m.crc = crc32 ? crc32_of(length) : crc16_of(length);
        m.method = method;
        out.push_back(m);
    }
    return out;
}

void check_room(const std::string& archive, std::size_t padded_size) {
    if (padded_size != 0 && archive.size() > padded_size)
        throw std::length_error("sample archive larger than its file");
}

}  // namespace

std::string sample_zip(const std::vector<ArchiveEntry>& members, std::size_t padded_size) {
    std::string zip = test::zip_layout(stored(members, true, 0));
    check_room(zip, padded_size);
    if (padded_size > zip.size()) {
        // The end record is last: its comment fills the file to its size.
        const std::size_t comment = padded_size - zip.size();
        host::put_u16(zip, zip.size() - 2, static_cast<std::uint16_t>(comment));
        std::string text = "Sample BBS archive. ";
        while (text.size() < comment)
            text += text;
        zip += text.substr(0, comment);
    }
    return zip;
}

std::string sample_arc(const std::vector<ArchiveEntry>& members, std::size_t padded_size) {
    std::string arc = test::arc_layout(stored(members, false, 2));
    check_room(arc, padded_size);
    if (padded_size > arc.size()) arc.resize(padded_size, '\0');  // after the end marker
    return arc;
}

std::string sample_zoo(const std::vector<ArchiveEntry>& members) {
    return test::zoo_layout(stored(members, false, 0));
}

std::string sample_lzh(const std::vector<ArchiveEntry>& members) {
    std::string lzh = test::lharc_layout(stored(members, false, 0), 0);
    // Each level-0 header carries the sum of its bytes after the first two.
    for (std::size_t pos = 0; pos < lzh.size() && lzh[pos] != '\0';) {
        const std::size_t size = static_cast<unsigned char>(lzh[pos]);
        unsigned sum = 0;
        for (std::size_t i = pos + 2; i < pos + 2 + size; ++i)
            sum += static_cast<unsigned char>(lzh[i]);
        lzh[pos + 1] = static_cast<char>(sum & 0xFF);
        pos += 2 + size + host::get_u32(lzh, pos + 7);
    }
    return lzh;
}

std::string sample_arj(const std::vector<ArchiveEntry>& members) {
    std::string arj =
        test::arj_layout(stored(members, true, 0), false, kMemberDate, test::dos_time(12, 0));
    // Each basic header is followed by its CRC-32; the first (the main header) has no data.
    bool main = true;
    for (std::size_t pos = 0; pos + 4 <= arj.size();) {
        const std::size_t size = host::get_u16(arj, pos + 2);
        if (size == 0) break;
        const std::string_view header = std::string_view(arj).substr(pos + 4, size);
        const std::uint32_t data = main ? 0 : host::get_u32(arj, pos + 4 + 12);
        host::put_u32(arj, pos + 4 + size, crc32_of(header));
        pos += 4 + size + 4 + 2 + data;  // the CRC, an empty extended header, the data
        main = false;
    }
    return arj;
}

std::string sample_dwc(const std::vector<ArchiveEntry>& members) {
    return test::dwc_layout(stored(members, false, 0), kFiller);
}

}  // namespace tk::sample
