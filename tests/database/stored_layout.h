// Records of the files database as the tests expect them on disk, encoded here byte by byte
// from the published layouts (independent of the program's own codec).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tk::test {

// Encodes records and area index entries as the bytes the tests expect on disk, and cuts a data
// file back into records. layout() writes a 64-byte head, numbers low byte first, followed by
// three texts whose lengths stand at bytes 36 to 39; split_records() uses those same bytes to find
// the next record, so the two must change together.
struct ExpectedRecord {
    std::int16_t area = 0;
    std::string name;
    std::uint8_t privilege = 0;
    std::uint32_t size = 0;
    std::uint16_t file_date = 0, file_time = 0, flags = 0;
    std::uint32_t locks = 0;
    std::uint16_t upload_date = 0, upload_time = 0;
    std::int16_t downloads = 0;
    std::uint32_t link = 0;
    std::string description, alternate_path, uploader;
};

// Overwrites bytes that b must already have; 0x1234 with width 2 gives 34 12.
inline void put(std::string& b, std::size_t at, std::uint32_t v, int width) {
    for (int i = 0; i < width; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::string layout(const ExpectedRecord& r) {
    std::string b(64, '\0');
    put(b, 0, static_cast<std::uint16_t>(r.area), 2);
    // Longer names are cut at 12 characters and shorter ones keep their zero padding.
    for (std::size_t i = 0; i < r.name.size() && i < 12; ++i)
        b[2 + i] = r.name[i];
    put(b, 15, r.privilege, 1);
    put(b, 16, r.size, 4);
    put(b, 20, r.file_date, 2);
    put(b, 22, r.file_time, 2);
    put(b, 24, r.flags, 2);
    put(b, 26, r.locks, 4);
    put(b, 30, r.upload_date, 2);
    put(b, 32, r.upload_time, 2);
    put(b, 34, static_cast<std::uint16_t>(r.downloads), 2);
    put(b, 36, static_cast<std::uint32_t>(r.description.size()), 2);
    // The path and uploader lengths have one byte each, so a text over 255 characters would no
    // longer match its head.
    put(b, 38, static_cast<std::uint32_t>(r.alternate_path.size()), 1);
    put(b, 39, static_cast<std::uint32_t>(r.uploader.size()), 1);
    put(b, 40, r.link, 4);
    return b + r.description + r.alternate_path + r.uploader;
}

inline std::string area_index_layout(std::int16_t area, std::uint8_t privilege, std::uint32_t locks,
                                     std::uint32_t first, std::uint32_t new_files,
                                     std::uint8_t flags) {
    // Bytes 3 and 17 are not written below and stay zero.
    std::string b(18, '\0');
    put(b, 0, static_cast<std::uint16_t>(area), 2);
    put(b, 2, privilege, 1);
    put(b, 4, locks, 4);
    put(b, 8, first, 4);
    put(b, 12, new_files, 4);
    put(b, 16, flags, 1);
    return b;
}

// A data file cut into its records by their text lengths (for comparing record by record).
inline std::vector<std::string> split_records(const std::string& data) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at + 64 <= data.size()) {
        // Unsigned, so that a length byte above 127 does not turn negative.
        auto u = [&](std::size_t o) { return static_cast<unsigned char>(data[at + o]); };
        std::size_t n = 64 + (u(36) | (u(37) << 8)) + u(38) + u(39);
        out.push_back(data.substr(at, n));
        at += n;
    }
    // Fewer than 64 leftover bytes become a last piece, so that a comparison notices them.
    if (at < data.size()) out.push_back(data.substr(at));
    return out;
}

}  // namespace tk::test
