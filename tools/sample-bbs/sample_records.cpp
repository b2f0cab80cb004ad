/*
 * Builds each record as a string of zero bytes at its fixed size, then writes the given values at
 * set offsets, so whatever is not written stays zero. Two encoders go further and append
 * variable-length text after the fixed part. Nothing is shared between calls, and the caller gets
 * the finished bytes to store. Two of the records hold privilege as a signed code, which callers
 * can get from the level through privilege_code.
 */
#include "sample-bbs/sample_records.h"

#include "host/little_endian.h"

namespace tk::sample {

std::string system_bbs_record(std::int16_t privilege_code, std::string_view directory) {
    std::string b(212, '\0');
    // The cast keeps the bit pattern of a negative code: -2 is stored as 0xFFFE.
    host::put_u16(b, 2, static_cast<std::uint16_t>(privilege_code));
    host::put_text(b, 164, 48, directory);
    return b;
}

std::string system_dat_record(std::uint8_t privilege, std::string_view directory,
                              std::string_view description, std::string_view files_bbs,
                              std::uint16_t version) {
    std::string b(512, '\0');
    host::put_u16(b, 0, version);
    host::put_text(b, 80, 50, description);
    host::put_text(b, 130, 40, directory);
    host::put_text(b, 210, 40, files_bbs);
    // This takes the level byte itself, not the signed code that system_bbs_record stores.
    host::put_u8(b, 272, privilege);
    return b;
}

std::string sysfile_record(std::uint16_t number, std::uint8_t privilege, std::uint32_t locks,
                           std::string_view description, std::string_view second,
                           std::string_view directory) {
    std::string b(126, '\0');
    // The three texts run together with no separators, so a reader can split them only by the
    // lengths at 82, 83 and 84. Each length is one byte, so a text must not exceed 255 bytes.
    std::string tail = std::string(description) + std::string(second) + std::string(directory);
    host::put_u16(b, 32, number);
    // The total covers the fixed part and the tail: texts of 5, 3 and 10 bytes give 144.
    host::put_u16(b, 36, static_cast<std::uint16_t>(126 + tail.size()));
    host::put_u8(b, 38, privilege);
    host::put_u32(b, 54, locks);
    host::put_u8(b, 82, static_cast<std::uint8_t>(description.size()));
    host::put_u8(b, 83, static_cast<std::uint8_t>(second.size()));
    host::put_u8(b, 84, static_cast<std::uint8_t>(directory.size()));
    return b + tail;
}

std::string bbs_parameter_file(int kind, std::string_view root, std::string_view uploader,
                               std::string_view lastuser_dir) {
    std::size_t base = kind == 1 ? 624 : 796;
    std::string b(base, '\0');
    host::put_u8(b, 0, kind == 1 ? 17 : 18);
    std::string texts(1, '\0');  // offset 0 means absent, so texts start at 1
    // Stored offsets count from the start of the text block, not of the file. A six-character root
    // gets offset 1, and with its closing zero the next text gets 8.
    auto add = [&](std::size_t field, std::string_view text) {
        if (text.empty()) return;
        host::put_u16(b, field, static_cast<std::uint16_t>(texts.size()));
        texts += text;
        texts += '\0';
    };
    add(kind == 1 ? 494 : 548, root);
    // Kind 1 ignores uploader and lastuser_dir, even when they are given.
    if (kind != 1) {
        add(570, uploader);
        add(644, lastuser_dir);
    }
    return b + texts;
}

std::string lastus_record(std::uint8_t level, std::uint16_t baud, std::uint16_t last_area) {
    std::string b(1083, '\0');
    host::put_u8(b, 138, level);
    host::put_u16(b, 1024, baud);
    host::put_u16(b, 1034, last_area);
    return b;
}

std::string user_file_record(std::int16_t privilege_code, std::uint16_t baud,
                             std::uint16_t last_area) {
    std::string b(180, '\0');
    // Unlike lastus_record, this holds the signed code in 16 bits, not the level byte.
    host::put_u16(b, 140, static_cast<std::uint16_t>(privilege_code));
    host::put_u16(b, 164, baud);
    host::put_u16(b, 172, last_area);
    return b;
}

// Each listed level gives its high hex digit minus 3, so 0x10 gives -2 and 0xD0 gives 10. 0xB0
// reaches 8 through the default, as do unlisted levels such as 0x20, which do not follow that
// rule.
std::int16_t privilege_code(std::uint8_t level) {
    switch (level) {
        case 0x10:
            return -2;
        case 0x30:
            return 0;
        case 0x50:
            return 2;
        case 0x70:
            return 4;
        case 0x90:
            return 6;
        case 0xD0:
            return 10;
        case 0xE0:
            return 11;
        default:
            return 8;
    }
}

}  // namespace tk::sample
