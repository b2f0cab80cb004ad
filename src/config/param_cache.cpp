#include "config/param_cache.h"

#include <algorithm>

#include "config/file_io.h"
#include "config/little_endian.h"
#include "driver/program_exit.h"
#include "host/raw_file.h"
#include "term/display.h"

namespace tk {

namespace {

constexpr std::size_t AREA_IMAGE_SIZE = 14;
constexpr std::uint16_t OLDEST_FORMAT = 79;  // caches of this format number or lower are ignored

// Texts carry a one-byte length in the cache.
std::string_view cached(std::string_view text) {
    return text.substr(0, 255);
}
std::uint8_t cached_length(std::string_view text) {
    return static_cast<std::uint8_t>(cached(text).size());
}

// Reads the cache front to back; every read says whether all its bytes came.
class CacheReader {
  public:
    explicit CacheReader(std::string_view bytes) : bytes_(bytes) {}
    // Up to n bytes; the count that came is last_count().
    std::string_view take(std::size_t n) {
        std::string_view part = bytes_.substr(pos_, n);
        pos_ += part.size();
        last_ = part.size();
        return part;
    }
    std::size_t last_count() const { return last_; }

  private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    std::size_t last_ = 0;
};

void decode_section_image(std::string_view b, ListSection& sec) {
    sec.lines_per_page = get_u16(b, 0);
    sec.columns = get_u16(b, 2);
    sec.new_days = get_u16(b, 4);
    sec.cutoff_date = get_u16(b, 6);
    for (std::size_t i = 0; i < sec.area_prefix.size(); ++i)
        sec.area_prefix[i] = b[8 + i];
    sec.area_choice = get_u8(b, 15);
    sec.level = get_u8(b, 16);
    sec.date_format = get_text(b, 17, 12);
    sec.strip = get_u8(b, 29);
    sec.privilege = get_u8(b, 30);
    sec.comments = get_u8(b, 31);
    sec.sorted = get_u8(b, 32);
    sec.wrap = get_u8(b, 33);
    sec.prefixed = get_u8(b, 34);
    sec.totals = get_u8(b, 35);
    sec.headup = get_u8(b, 36);
    sec.area_skipped = get_u8(b, 37);
    sec.missing = get_u8(b, 38);
    sec.zero = get_u8(b, 39);
    sec.area_files = get_u16(b, 40);
    sec.total_files = get_u16(b, 42);
    sec.page_lines = get_u16(b, 44);
    sec.area_bytes = get_u32(b, 46);
    sec.total_bytes = get_u32(b, 50);
    sec.downloads = get_u8(b, 61);
    sec.uploader = get_u8(b, 62);
}

// A section: its image, then its texts and area numbers read together.
bool read_section(CacheReader& in, ListSection& sec) {
    std::string_view image = in.take(LIST_SECTION_IMAGE_SIZE);
    if (in.last_count() != LIST_SECTION_IMAGE_SIZE) return false;
    decode_section_image(image, sec);
    std::size_t lengths[5];
    std::size_t total = 0;
    for (int i = 0; i < 5; ++i)
        total += lengths[i] = get_u8(image, 54 + i);
    std::size_t area_count = get_u16(image, 59);
    std::string_view texts = in.take(total + 2 * area_count);
    if (texts.size() != total + 2 * area_count) return false;
    std::string* fields[5] = {&sec.headers[0], &sec.headers[1], &sec.headers[2], &sec.file_name,
                              &sec.command};
    std::size_t at = 0;
    for (int i = 0; i < 5; ++i) {
        *fields[i] = std::string(texts.substr(at, lengths[i]));
        at += lengths[i];
    }
    sec.areas.clear();
    for (std::size_t i = 0; i < area_count; ++i)
        sec.areas.push_back(get_u16(texts, at + 2 * i));
    return true;
}

bool header_valid(std::string_view image) {
    return image.size() == SETTINGS_IMAGE_SIZE && image.substr(0, 2) == "QK" &&
           image.substr(83, 2) == "ZX" && get_u16(image, 2) > OLDEST_FORMAT;
}

std::string encode_area_image(const Area& a) {
    std::string b(AREA_IMAGE_SIZE, '\0');
    put_u16(b, 0, a.number);
    put_u16(b, 2, a.name_offset);
    put_u8(b, 4, a.privilege);
    put_u32(b, 5, a.locks);
    put_u16(b, 9, a.flags);
    put_u8(b, 11, cached_length(a.directory));
    put_u8(b, 12, cached_length(a.files_bbs));
    put_u8(b, 13, cached_length(a.description));
    return b;
}

}  // namespace

std::string encode_settings_image(const Settings& s) {
    std::string b(SETTINGS_IMAGE_SIZE, '\0');
    b[0] = 'Q';
    b[1] = 'K';
    put_u16(b, 2, CACHE_FORMAT_NUMBER);
    put_u16(b, 4, s.bbs_kind);
    put_u16(b, 6, s.highest_area);
    put_u16(b, 8, s.option_flags);
    put_u8(b, 10, s.level_kill);
    put_u8(b, 11, s.level_adopt);
    put_u8(b, 12, s.level_area);
    put_u8(b, 13, s.level_abandon);
    put_u8(b, 14, s.level_rawdir);
    put_u8(b, 15, s.operator_level);
    put_text(b, 17, 12, s.date_format);
    put_u16(b, 29, s.mode_flags);
    put_u16(b, 31, s.local_flags);
    put_u8(b, 33, s.quiet);
    put_u16(b, 36, s.line_mode);
    put_u16(b, 38, s.section_count);
    const ColourCode* colours[4] = {&s.menu_select, &s.menu_text, &s.edit_line, &s.status_bar};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            b[40 + 4 * i + j] = colours[i]->bytes[j];
    for (std::size_t i = 0; i < s.drive_map.size(); ++i)
        b[56 + i] = s.drive_map[i];
    put_u8(b, 80, cached_length(s.log_file));
    put_u8(b, 81, cached_length(s.root_path));
    put_u8(b, 82, s.beta);
    b[83] = 'Z';
    b[84] = 'X';
    return b;
}

std::string encode_section_image(const ListSection& sec) {
    std::string b(LIST_SECTION_IMAGE_SIZE, '\0');
    put_u16(b, 0, sec.lines_per_page);
    put_u16(b, 2, sec.columns);
    put_u16(b, 4, sec.new_days);
    put_u16(b, 6, sec.cutoff_date);
    for (std::size_t i = 0; i < sec.area_prefix.size(); ++i)
        b[8 + i] = sec.area_prefix[i];
    put_u8(b, 15, sec.area_choice);
    put_u8(b, 16, sec.level);
    put_text(b, 17, 12, sec.date_format);
    put_u8(b, 29, sec.strip);
    put_u8(b, 30, sec.privilege);
    put_u8(b, 31, sec.comments);
    put_u8(b, 32, sec.sorted);
    put_u8(b, 33, sec.wrap);
    put_u8(b, 34, sec.prefixed);
    put_u8(b, 35, sec.totals);
    put_u8(b, 36, sec.headup);
    put_u8(b, 37, sec.area_skipped);
    put_u8(b, 38, sec.missing);
    put_u8(b, 39, sec.zero);
    put_u16(b, 40, sec.area_files);
    put_u16(b, 42, sec.total_files);
    put_u16(b, 44, sec.page_lines);
    put_u32(b, 46, sec.area_bytes);
    put_u32(b, 50, sec.total_bytes);
    for (int i = 0; i < 3; ++i)
        put_u8(b, 54 + i, cached_length(sec.headers[i]));
    put_u8(b, 57, cached_length(sec.file_name));
    put_u8(b, 58, cached_length(sec.command));
    put_u16(b, 59, static_cast<std::uint16_t>(std::min<std::size_t>(sec.areas.size(), 0xFFFF)));
    put_u8(b, 61, sec.downloads);
    put_u8(b, 62, sec.uploader);
    return b;
}

std::string encode_cache(const Settings& s, const AreaTable& areas) {
    std::string out = encode_settings_image(s);
    out += cached(s.log_file);
    out += cached(s.root_path);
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
                put_u16(numbers, 2 * j, sec.areas[j]);
            out += numbers;
        }
    }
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

int decode_cache(std::string_view bytes, Settings& s, AreaTable& areas, int& area_count) {
    CacheReader in(bytes);
    area_count = 0;
    std::string_view image = in.take(SETTINGS_IMAGE_SIZE);
    if (!header_valid(image)) return -1;

    Settings r;
    r.format_number = get_u16(image, 2);
    r.bbs_kind = get_u16(image, 4);
    r.highest_area = get_u16(image, 6);
    r.option_flags = get_u16(image, 8);
    r.level_kill = get_u8(image, 10);
    r.level_adopt = get_u8(image, 11);
    r.level_area = get_u8(image, 12);
    r.level_abandon = get_u8(image, 13);
    r.level_rawdir = get_u8(image, 14);
    r.operator_level = get_u8(image, 15);
    r.date_format = get_text(image, 17, 12);
    r.mode_flags = get_u16(image, 29);
    r.local_flags = get_u16(image, 31);
    r.quiet = get_u8(image, 33);
    r.line_mode = get_u16(image, 36);
    r.section_count = get_u16(image, 38);
    ColourCode* colours[4] = {&r.menu_select, &r.menu_text, &r.edit_line, &r.status_bar};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            colours[i]->bytes[j] = image[40 + 4 * i + j];
    for (std::size_t i = 0; i < r.drive_map.size(); ++i)
        r.drive_map[i] = image[56 + i];
    r.beta = get_u8(image, 82);

    std::size_t log_length = get_u8(image, 80);
    std::string_view names = in.take(log_length + get_u8(image, 81));
    if (names.size() != log_length + get_u8(image, 81)) return -1;
    r.log_file = std::string(names.substr(0, log_length));
    r.root_path = std::string(names.substr(log_length));

    for (std::size_t i = 0; i < r.section_count; ++i) {
        if (i > 0) r.sections.emplace_back();
        if (!read_section(in, r.sections.back())) return -1;
    }

    for (;;) {
        std::string_view head = in.take(AREA_IMAGE_SIZE);
        if (head.empty()) return -1;
        if (head.size() < AREA_IMAGE_SIZE || (get_u16(head, 0) & 0x8000)) break;
        Area& a = areas.find_or_make(get_u16(head, 0));
        a.name_offset = get_u16(head, 2);
        a.privilege = get_u8(head, 4);
        a.locks = get_u32(head, 5);
        a.flags = get_u16(head, 9) & ~AREA_CHECKED;
        ++area_count;
        std::size_t lengths[3] = {get_u8(head, 11), get_u8(head, 12), get_u8(head, 13)};
        std::string_view texts = in.take(lengths[0] + lengths[1] + lengths[2]);
        if (texts.size() != lengths[0] + lengths[1] + lengths[2]) return -1;
        a.directory = std::string(texts.substr(0, lengths[0]));
        a.files_bbs = std::string(texts.substr(lengths[0], lengths[1]));
        a.description = std::string(texts.substr(lengths[0] + lengths[1]));
    }
    if (in.last_count() != 2 || get_u16(bytes, bytes.size() - 2) != CACHE_END_MARKER) return -1;
    s = std::move(r);
    return 1;
}

int read_cache(int handle, int& area_count) {
    std::string bytes;
    char buffer[8192];
    long n;
    while ((n = host::raw_read(handle, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(n));
    if (n < 0) return -1;
    std::string_view head = std::string_view(bytes).substr(0, SETTINGS_IMAGE_SIZE);
    if (header_valid(head) && get_u16(head, 36) > 0)
        screen().line_mode = static_cast<std::uint8_t>(get_u16(head, 36));
    return decode_cache(bytes, settings(), area_table(), area_count);
}

void write_cache(const std::string& path) {
    Settings& s = settings();
    s.format_number = CACHE_FORMAT_NUMBER;
    s.line_mode = screen().line_mode;
    int r = write_file_replacing(path, encode_cache(s, area_table()));
    if (r == -1) program_exit(5);
    if (r < 0) program_exit(6);
}

}  // namespace tk
