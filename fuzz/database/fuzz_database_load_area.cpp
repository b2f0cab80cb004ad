// A whole load of area 7 from any bytes as the data file: the first 9 bytes of the input are
// the area's index record (first-record offset, new-files offset, flags), the rest is the
// data file, held in memory (memfd) so nothing is left in the temp folder. Chains, loops and
// lengths past the end must end the load, never hang it or read outside the file; a record
// that cannot be read whole gives -1 and nothing is ever written.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "areas/area.h"
#include "database/area_records.h"
#include "database/files_database.h"
#include "host/little_endian.h"
#include "host/write_fault.h"
#include "term/display.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) return 0;
    tk::DisplayDriver& d = tk::display();
    d.put_string = [](const char*) {};
    d.put_char = [](int) {};
    d.move_to = [](int, int) {};
    d.move_clear_eol = [](int, int) {};
    const std::string head(reinterpret_cast<const char*>(data), 9);
    std::string ax(18, '\0');
    ax[0] = 7;
    for (int i = 0; i < 8; ++i)
        ax[8 + i] = head[i];
    ax[16] = static_cast<char>(head[8] & 3);

    const int fd = ::memfd_create("data", 0);
    if (fd < 0) return 0;
    const std::size_t n = size - 9;
    if (n && ::write(fd, data + 9, n) != static_cast<ssize_t>(n)) {
        ::close(fd);
        return 0;
    }
    tk::db::FilesDatabase& db = tk::db::files_database();
    db = tk::db::FilesDatabase{};
    db.in_use = true;
    db.data = fd;
    db.data_source = std::make_unique<tk::db::FileSource>(fd);
    db.data_length = db.data_source->length();
    db.area_index.load_bytes(ax);
    tk::Area area;
    area.number = 7;
    std::vector<tk::db::FileRecord> out;
    tk::host::fail_writes_after(0);  // any write from here on is seen
    const tk::db::LoadResult loaded = tk::db::load_area_records(
        area, out, {.check_directory = false, .show_counter = false, .stop_on_damage = false});
    if (loaded == tk::db::LoadResult::hold_file_unreadable) __builtin_trap();
    if (tk::host::write_failure_happened()) __builtin_trap();
    tk::host::clear_write_failure();
    db = tk::db::FilesDatabase{};
    ::close(fd);
    return 0;
}
