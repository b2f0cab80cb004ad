// Any bytes as the HOLD file of area 7, loaded as the editor loads a held area (records up to
// the first of another area, no links followed), and as a name for the HOLD file search.
// Loading never writes, damaged input or not.
#include <cstdint>
#include <string_view>
#include <vector>

#include "areas/area.h"
#include "database/area_records.h"
#include "database/files_database.h"
#include "host/write_fault.h"
#include "term/display.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tk::DisplayDriver& d = tk::display();
    d.put_string = [](const char*) {};
    d.put_char = [](int) {};
    d.move_to = [](int, int) {};
    d.move_clear_eol = [](int, int) {};
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tk::db::hold_file_area(bytes.substr(0, 16));
    tk::Area area;
    area.number = 7;
    tk::db::MemorySource source(bytes);
    std::vector<tk::db::FileRecord> out;
    tk::host::fail_writes_after(0);  // any write from here on is seen
    // Damaged or whole, either is an answer: what must not happen is a write or a crash.
    (void)tk::db::load_records_from(
        area, source, 0, false, false, out,
        {.check_directory = false, .show_counter = false, .stop_on_damage = false});
    if (tk::host::write_failure_happened()) __builtin_trap();
    tk::host::clear_write_failure();
    return 0;
}
