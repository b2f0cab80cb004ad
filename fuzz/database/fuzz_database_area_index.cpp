// Any bytes as an area index: the table holds every whole record, sorted, and every area
// number found in it is found again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "database/area_index.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tk::db::AreaIndexTable table;
    table.load_bytes(bytes);
    if (table.size() != size / tk::db::AREA_INDEX_RECORD_SIZE) std::abort();
    for (std::size_t i = 0; i + tk::db::AREA_INDEX_RECORD_SIZE <= size;
         i += tk::db::AREA_INDEX_RECORD_SIZE) {
        const tk::db::AreaIndexRecord r =
            tk::db::decode_area_index_record(bytes.substr(i, tk::db::AREA_INDEX_RECORD_SIZE));
        const tk::db::AreaIndexRecord* found = table.find(r.area);
        if (!found || found->area != r.area) std::abort();
        if (tk::db::encode_area_index_record(r).substr(0, 17) !=
            std::string(bytes.substr(i, 17)).replace(3, 1, 1, '\0'))
            std::abort();
    }
    return 0;
}
