// The area records of the compiled parameter cache and the whole cache read and written.
// After the list sections (config/param_cache.h) comes one record per area whose directory
// exists:
//   offset 0   number (2)          2  name offset (2)     4  privilege (1)
//          5   locks (4)           9  flags (2)
//         11   lengths of the directory, FILES.BBS path and description (1 each)
//         14   the three texts
// and after the last record the end marker 0xFFFF (an area number with the top bit set ends
// the records).
#pragma once
#include <string>
#include <string_view>

#include "areas/area.h"
#include "config/settings.h"

namespace tk {

constexpr std::size_t AREA_IMAGE_SIZE = 14;

// The whole cache as write_cache writes it: only the areas whose directory exists.
std::string encode_cache(const Settings& s, const AreaTable& areas);

// Reads a cache from bytes. On success `s` takes the Settings header, texts and sections,
// `areas` the cached areas (not yet checked in this run) and `area_count` their number; on
// failure (false) `s` is untouched (areas read so far stay in the table).
[[nodiscard]] bool decode_cache(std::string_view bytes, Settings& s, AreaTable& areas,
                                int& area_count);

// read_cache on an open file (handle of host::raw_open): false when it cannot be read whole
// or is not a valid cache. Fills settings() and area_table(); sets the screen line mode from
// a stored one above 0.
[[nodiscard]] bool read_cache(int handle, int& area_count);
// Why the cache could not be written.
enum class CacheWriteError { none, cannot_create, write_failed };
// Writes settings() and area_table() to `path` through a temporary file renamed into
// place; on an error the old cache stays and no temporary file is left.
[[nodiscard]] CacheWriteError write_cache(const std::string& path);

}  // namespace tk
