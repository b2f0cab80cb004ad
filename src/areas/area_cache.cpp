/*
 * Turns the settings and the area table into the bytes of the compiled cache and back. Writing
 * puts the settings head first, then a 14-byte image and three texts for an area whose directory
 * exists, then the end marker; reading takes the same order and rebuilds the table record by
 * record. read_cache and write_cache work on the run's shared settings, area table and screen line
 * mode, while the encode and decode functions work on the objects they are given.
 */
#include "areas/area_cache.h"

#include <utility>

#include "config/param_cache.h"
#include "host/files/file_io.h"
#include "host/files/raw_file.h"
#include "host/files/text_file.h"
#include "host/little_endian.h"
#include "term/display.h"

namespace tk {
namespace {

std::string encode_area_image(const Area& a) {
    std::string b(AREA_IMAGE_SIZE, '\0');
    host::put_u16(b, 0, a.number);
    host::put_u16(b, 2, a.name_offset);
    host::put_u8(b, 4, a.privilege);
    host::put_u32(b, 5, a.locks);
    host::put_u16(b, 9, a.flags);
    host::put_u8(b, 11, cached_length(a.directory));
    host::put_u8(b, 12, cached_length(a.files_bbs));
    host::put_u8(b, 13, cached_length(a.description));
    return b;
}

}  // namespace

std::string encode_cache(const Settings& s, const AreaTable& areas) {
    std::string out = encode_cache_head(s);
    for (const Area& a : areas) {
        if (!a.has(AREA_DIR_EXISTS)) continue;
        out += encode_area_image(a);
        out += cached(a.directory);
        out += cached(a.files_bbs);
        out += cached(a.description);
    }
    out += "\xFF\xFF";
    return out;
}

bool decode_cache(std::string_view bytes, Settings& s, AreaTable& areas, int& area_count) {
    CacheReader in(bytes);
    area_count = 0;
    Settings r;
    if (!decode_cache_head(in, r)) return false;
    for (;;) {
        std::string_view head = in.take(AREA_IMAGE_SIZE);
        if (head.empty()) return false;
        // The two marker bytes are shorter than a 14-byte image, so a well-formed cache leaves the
        // loop through the size test.
        if (head.size() < AREA_IMAGE_SIZE || (host::get_u16(head, 0) & 0x8000)) break;
        Area& a = areas.find_or_make(host::get_u16(head, 0));
        a.name_offset = host::get_u16(head, 2);
        a.privilege = host::get_u8(head, 4);
        a.locks = host::get_u32(head, 5);
        // The checked bit belongs to the run that wrote the cache; in this run the folder has not
        // been looked at yet.
        a.flags = host::get_u16(head, 9) & ~AREA_CHECKED;
        ++area_count;
        std::size_t lengths[3] = {host::get_u8(head, 11), host::get_u8(head, 12),
                                  host::get_u8(head, 13)};
        std::string_view texts = in.take(lengths[0] + lengths[1] + lengths[2]);
        // Lengths of 8, 18 and 5 ask for 31 bytes in one piece; fewer than that means the cache
        // ends inside a record.
        if (texts.size() != lengths[0] + lengths[1] + lengths[2]) return false;
        a.directory = std::string(texts.substr(0, lengths[0]));
        a.files_bbs = std::string(texts.substr(lengths[0], lengths[1]));
        a.description = std::string(texts.substr(lengths[0] + lengths[1]));
    }
    if (in.last_count() != 2 || host::get_u16(bytes, bytes.size() - 2) != CACHE_END_MARKER)
        return false;
    s = std::move(r);
    return true;
}

bool read_cache(int handle, int& area_count) {
    const host::WholeFile got = host::read_whole(handle);
    if (!got.ok()) return false;
    const std::string& bytes = got.bytes;
    std::string_view head = std::string_view(bytes).substr(0, SETTINGS_IMAGE_SIZE);
    // Set before the rest is decoded, so the line mode of a valid header holds even when
    // decode_cache then fails.
    if (cache_header_valid(head) && host::get_u16(head, 36) > 0)
        screen().line_mode = static_cast<std::uint8_t>(host::get_u16(head, 36));
    return decode_cache(bytes, settings(), area_table(), area_count);
}

CacheWriteError write_cache(const std::string& path) {
    Settings& s = settings();
    // Both values must be in the settings before encode_cache builds the bytes from them.
    s.format_number = CACHE_FORMAT_NUMBER;
    s.line_mode = screen().line_mode;
    host::AtomicFileWriter out;
    if (!out.open(path, host::FileMode::binary)) return CacheWriteError::cannot_create;
    // commit() also reports a failed write and removes the temporary file.
    out.write(encode_cache(s, area_table()));
    return out.commit() ? CacheWriteError::none : CacheWriteError::write_failed;
}

}  // namespace tk
