// The compiled parameter cache (".prm" beside the control file): the Settings image, the
// list sections and the checked areas, little-endian, front to back.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "areas/area.h"
#include "config/settings.h"

namespace tk {

constexpr std::uint16_t CACHE_END_MARKER = 0xFFFF;

// The 120-byte fixed part of Settings (magics, format number and line mode as stored).
std::string encode_settings_image(const Settings& s);
// The first 92 bytes of a list section.
std::string encode_section_image(const ListSection& section);

// The whole cache as write_cache writes it: only the areas whose directory exists.
std::string encode_cache(const Settings& s, const AreaTable& areas);

// Reads a cache from bytes. On success (result 1) `s` takes the Settings header, texts and
// sections, `areas` the cached areas (not yet checked in this run) and `area_count` their
// number; on failure (-1) `s` is untouched (areas read so far stay in the table).
int decode_cache(std::string_view bytes, Settings& s, AreaTable& areas, int& area_count);

// read_cache on an open file (handle of host::raw_open): 1 valid, -1 otherwise. Fills
// settings() and area_table(); sets the screen line mode from a stored one above 0.
int read_cache(int handle, int& area_count);
// Writes settings() and area_table() to `path` through a temporary file renamed into
// place: exit code 5 when it cannot be created, 6 on a write error.
void write_cache(const std::string& path);

}  // namespace tk
