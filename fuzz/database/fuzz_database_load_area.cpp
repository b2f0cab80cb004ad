// A whole load of area 7 from any bytes as the data file (the frame: area_load_input.h).
// Chains, loops and lengths past the end must end the load, never hang it or read outside
// the file; a record that cannot be read whole gives -1 and nothing is ever written.
#include <cstdint>
#include <vector>

#include "area_load_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tk::fuzz::load_area_from_input(data, size, [](tk::Area& area) {
        std::vector<tk::db::FileRecord> out;
        return tk::db::load_area_records(
            area, out, {.check_directory = false, .show_counter = false, .stop_on_damage = false});
    });
    return 0;
}
