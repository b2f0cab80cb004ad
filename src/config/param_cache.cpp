/*
 * Converts Settings and its list sections to and from the bytes of the compiled cache.
 * encode_cache_head writes a fixed settings image, the log and root names, and then for each list
 * a fixed image followed by its texts and area numbers; decode_cache_head reads them in the same
 * order. The texts are found by lengths kept in the fixed images, so each image must be read
 * before the data behind it. The offsets are written out in both directions, so an encoder and its
 * decoder have to change together.
 */
#include "config/param_cache.h"

#include <algorithm>
#include <utility>

#include "host/little_endian.h"

namespace tk {
namespace {

constexpr std::uint16_t OLDEST_FORMAT = 79;  // caches of this format number or lower are ignored

// Needs a full image, since the offsets are not checked here. The text lengths and the area count
// at offsets 54 to 60 are left to read_section.
void decode_section_image(std::string_view b, ListSection& sec) {
    sec.lines_per_page = host::get_u16(b, 0);
    sec.columns = host::get_u16(b, 2);
    sec.new_days = host::get_u16(b, 4);
    sec.run_time.cutoff_date = host::get_u16(b, 6);
    for (std::size_t i = 0; i < sec.run_time.area_prefix.size(); ++i)
        sec.run_time.area_prefix[i] = b[8 + i];
    sec.area_choice = host::get_u8(b, 15);
    sec.level = host::get_u8(b, 16);
    sec.date_format = host::get_text(b, 17, 12);
    sec.strip = host::get_u8(b, 29);
    sec.privilege = host::get_u8(b, 30);
    sec.comments = host::get_u8(b, 31);
    sec.sorted = host::get_u8(b, 32);
    sec.wrap = host::get_u8(b, 33);
    sec.run_time.prefixed = host::get_u8(b, 34);
    sec.totals = host::get_u8(b, 35);
    sec.headup = host::get_u8(b, 36);
    sec.run_time.area_skipped = host::get_u8(b, 37);
    sec.missing = host::get_u8(b, 38);
    sec.zero = host::get_u8(b, 39);
    sec.run_time.area_files = host::get_u16(b, 40);
    sec.run_time.total_files = host::get_u16(b, 42);
    sec.run_time.page_lines = host::get_u16(b, 44);
    sec.run_time.area_bytes = host::get_u32(b, 46);
    sec.run_time.total_bytes = host::get_u32(b, 50);
    sec.downloads = host::get_u8(b, 61);
    sec.uploader = host::get_u8(b, 62);
}

// A section: its image, then its texts and area numbers read together.
bool read_section(CacheReader& in, ListSection& sec) {
    std::string_view image = in.take(LIST_SECTION_IMAGE_SIZE);
    // The data may end early; a partial image must not reach the decoder, which reads at fixed
    // offsets.
    if (in.last_count() != LIST_SECTION_IMAGE_SIZE) return false;
    decode_section_image(image, sec);
    std::size_t lengths[5];
    std::size_t total = 0;
    // The lengths at offsets 54 to 58 stand in the order of `fields` below. Lengths 10, 0, 0, 8, 0
    // with 3 areas give 18 + 6 = 24 bytes, taken in one read.
    for (int i = 0; i < 5; ++i)
        total += lengths[i] = host::get_u8(image, 54 + i);
    std::size_t area_count = host::get_u16(image, 59);
    std::string_view texts = in.take(total + 2 * area_count);
    if (texts.size() != total + 2 * area_count) return false;
    std::string* fields[5] = {&sec.headers[0], &sec.headers[1], &sec.headers[2], &sec.file_name,
                              &sec.command};
    std::size_t at = 0;
    for (int i = 0; i < 5; ++i) {
        *fields[i] = std::string(texts.substr(at, lengths[i]));
        at += lengths[i];
    }
    // `at` now equals the total of the text lengths, where the area numbers begin, two bytes each:
    // after 18 bytes of text the third number is at 22.
    sec.areas.clear();
    for (std::size_t i = 0; i < area_count; ++i)
        sec.areas.push_back(host::get_u16(texts, at + 2 * i));
    return true;
}

}  // namespace

// The image starts as zeros, so bytes that nothing sets, such as 16, 34 and 35, are written as
// zero.
std::string encode_settings_image(const Settings& s) {
    std::string b(SETTINGS_IMAGE_SIZE, '\0');
    b[0] = 'Q';
    b[1] = 'K';
    host::put_u16(b, 2, CACHE_FORMAT_NUMBER);
    host::put_u16(b, 4, s.bbs_kind);
    host::put_u16(b, 6, s.highest_area);
    host::put_u16(b, 8, s.option_flags);
    host::put_u8(b, 10, s.level_kill);
    host::put_u8(b, 11, s.level_adopt);
    host::put_u8(b, 12, s.level_area);
    host::put_u8(b, 13, s.level_abandon);
    host::put_u8(b, 14, s.level_rawdir);
    host::put_u8(b, 15, s.operator_level);
    host::put_text(b, 17, 12, s.date_format);
    host::put_u16(b, 29, s.mode_flags);
    host::put_u16(b, 31, s.local_flags);
    host::put_u8(b, 33, s.quiet);
    host::put_u16(b, 36, s.line_mode);
    host::put_u16(b, 38, s.section_count);
    // The order of this array is part of the format and must match the one in decode_cache_head.
    // Byte 1 of edit_line goes to 40 + 8 + 1 = 49.
    const ColourCode* colours[4] = {&s.menu_select, &s.menu_text, &s.edit_line, &s.status_bar};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            b[40 + 4 * i + j] = colours[i]->bytes[j];
    for (std::size_t i = 0; i < s.drive_map.size(); ++i)
        b[56 + i] = s.drive_map[i];
    // Each length must equal the number of bytes cached() appends for the same name in
    // encode_cache_head, or the reader loses its place in everything after it.
    host::put_u8(b, 80, cached_length(s.log_file));
    host::put_u8(b, 81, cached_length(s.root_path));
    host::put_u8(b, 82, s.beta);
    b[83] = 'Z';
    b[84] = 'X';
    return b;
}

// Holds the lengths of the section's texts but not the texts, which encode_cache_head appends in
// the same order.
std::string encode_section_image(const ListSection& sec) {
    std::string b(LIST_SECTION_IMAGE_SIZE, '\0');
    host::put_u16(b, 0, sec.lines_per_page);
    host::put_u16(b, 2, sec.columns);
    host::put_u16(b, 4, sec.new_days);
    host::put_u16(b, 6, sec.run_time.cutoff_date);
    for (std::size_t i = 0; i < sec.run_time.area_prefix.size(); ++i)
        b[8 + i] = sec.run_time.area_prefix[i];
    host::put_u8(b, 15, sec.area_choice);
    host::put_u8(b, 16, sec.level);
    host::put_text(b, 17, 12, sec.date_format);
    host::put_u8(b, 29, sec.strip);
    host::put_u8(b, 30, sec.privilege);
    host::put_u8(b, 31, sec.comments);
    host::put_u8(b, 32, sec.sorted);
    host::put_u8(b, 33, sec.wrap);
    host::put_u8(b, 34, sec.run_time.prefixed);
    host::put_u8(b, 35, sec.totals);
    host::put_u8(b, 36, sec.headup);
    host::put_u8(b, 37, sec.run_time.area_skipped);
    host::put_u8(b, 38, sec.missing);
    host::put_u8(b, 39, sec.zero);
    host::put_u16(b, 40, sec.run_time.area_files);
    host::put_u16(b, 42, sec.run_time.total_files);
    host::put_u16(b, 44, sec.run_time.page_lines);
    host::put_u32(b, 46, sec.run_time.area_bytes);
    host::put_u32(b, 50, sec.run_time.total_bytes);
    for (int i = 0; i < 3; ++i)
        host::put_u8(b, 54 + i, cached_length(sec.headers[i]));
    host::put_u8(b, 57, cached_length(sec.file_name));
    host::put_u8(b, 58, cached_length(sec.command));
    // The count has 16 bits, so it stops at 65535; encode_cache_head limits the numbers it writes
    // in the same way, to keep the two in step.
    host::put_u16(b, 59,
                  static_cast<std::uint16_t>(std::min<std::size_t>(sec.areas.size(), 0xFFFF)));
    host::put_u8(b, 61, sec.downloads);
    host::put_u8(b, 62, sec.uploader);
    return b;
}

// The size is tested first, so the later reads stay inside the image and a short read counts as
// invalid. Format 79 is refused, 80 accepted.
bool cache_header_valid(std::string_view image) {
    return image.size() == SETTINGS_IMAGE_SIZE && image.substr(0, 2) == "QK" &&
           image.substr(83, 2) == "ZX" && host::get_u16(image, 2) > OLDEST_FORMAT;
}

std::string encode_cache_head(const Settings& s) {
    std::string out = encode_settings_image(s);
    out += cached(s.log_file);
    out += cached(s.root_path);
    // section_count decides, not the size of the vector: when the control file named no list, the
    // vector still holds one section, and nothing is written for it.
    if (s.section_count > 0) {
        std::size_t n = std::min<std::size_t>(s.section_count, s.sections.size());
        for (std::size_t i = 0; i < n; ++i) {
            const ListSection& sec = s.sections[i];
            out += encode_section_image(sec);
            for (const std::string& h : sec.headers)
                out += cached(h);
            out += cached(sec.file_name);
            out += cached(sec.command);
            std::string numbers(2 * std::min<std::size_t>(sec.areas.size(), 0xFFFF), '\0');
            for (std::size_t j = 0; j < numbers.size() / 2; ++j)
                host::put_u16(numbers, 2 * j, sec.areas[j]);
            out += numbers;
        }
    }
    return out;
}

// Everything is decoded into `r` and moved to `s` only at the end, so a failure leaves `s`
// unchanged. The reader has moved on by then and is not set back.
bool decode_cache_head(CacheReader& in, Settings& s) {
    std::string_view image = in.take(SETTINGS_IMAGE_SIZE);
    if (!cache_header_valid(image)) return false;

    Settings r;
    r.format_number = host::get_u16(image, 2);
    r.bbs_kind = host::get_u16(image, 4);
    r.highest_area = host::get_u16(image, 6);
    r.option_flags = host::get_u16(image, 8);
    r.level_kill = host::get_u8(image, 10);
    r.level_adopt = host::get_u8(image, 11);
    r.level_area = host::get_u8(image, 12);
    r.level_abandon = host::get_u8(image, 13);
    r.level_rawdir = host::get_u8(image, 14);
    r.operator_level = host::get_u8(image, 15);
    r.date_format = host::get_text(image, 17, 12);
    r.mode_flags = host::get_u16(image, 29);
    r.local_flags = host::get_u16(image, 31);
    r.quiet = host::get_u8(image, 33);
    r.line_mode = host::get_u16(image, 36);
    r.section_count = host::get_u16(image, 38);
    ColourCode* colours[4] = {&r.menu_select, &r.menu_text, &r.edit_line, &r.status_bar};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            colours[i]->bytes[j] = image[40 + 4 * i + j];
    for (std::size_t i = 0; i < r.drive_map.size(); ++i)
        r.drive_map[i] = image[56 + i];
    r.beta = host::get_u8(image, 82);

    std::size_t log_length = host::get_u8(image, 80);
    // Both names come in one read and are split at the log name's length: with lengths 12 and 8,
    // 20 bytes are taken and the root path starts at 12.
    std::string_view names = in.take(log_length + host::get_u8(image, 81));
    if (names.size() != log_length + host::get_u8(image, 81)) return false;
    r.log_file = std::string(names.substr(0, log_length));
    r.root_path = std::string(names.substr(log_length));

    for (std::size_t i = 0; i < r.section_count; ++i) {
        // Relies on a new Settings holding one section already, which takes the first list; only
        // later lists add one.
        if (i > 0) r.sections.emplace_back();
        if (!read_section(in, r.sections.back())) return false;
    }

    s = std::move(r);
    return true;
}

}  // namespace tk
