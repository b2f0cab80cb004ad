// The compiled parameter cache (".prm" beside the control file), front to back, every
// number little-endian:
//   offset 0     the Settings image, 120 bytes ("QK" at 0, "ZX" at 83; settings.h gives
//                the offset of each field);
//   120          the log file name and the root path, of the lengths at image offsets 80
//                and 81;
//   then         section_count list sections: a 92-byte image (list_section.h), its three
//                headers, file name and command (lengths at image offsets 54 to 58) and
//                its area numbers (count at offset 59, two bytes each);
//   then         one record per checked area (areas/area_cache.h): 14 bytes and its three
//                texts;
//   last         the end marker 0xFFFF.
// This file holds the parts before the area records.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "config/settings.h"

namespace tk {

constexpr std::uint16_t CACHE_END_MARKER = 0xFFFF;

// Texts carry a one-byte length in the cache: longer ones are cut at 255 characters.
inline std::string_view cached(std::string_view text) {
    return text.substr(0, 255);
}
inline std::uint8_t cached_length(std::string_view text) {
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

// The 120-byte fixed part of Settings (magics, format number and line mode as stored).
std::string encode_settings_image(const Settings& s);
// The first 92 bytes of a list section.
std::string encode_section_image(const ListSection& section);

// A Settings image of a cache this program reads: the magics and a format number above 79.
[[nodiscard]] bool cache_header_valid(std::string_view image);

// The Settings image, its two texts and the list sections.
std::string encode_cache_head(const Settings& s);
// Reads what encode_cache_head wrote from `in`. On success `s` takes it; on failure (false)
// `s` is untouched.
[[nodiscard]] bool decode_cache_head(CacheReader& in, Settings& s);

}  // namespace tk
