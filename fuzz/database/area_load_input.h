// The shared frame of the area-load harnesses: the first 9 bytes of the input are area 7's
// index record (first-record offset, new-files offset, flags), the rest is the data file,
// held in memory (memfd) so that nothing is left in the temp folder. The screen is silent.
#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "areas/area.h"
#include "database/area_records.h"
#include "database/files_database.h"
#include "host/write_fault.h"
#include "term/display.h"

namespace tk::fuzz {

// Sets the files database up from the input and runs `load` on area 7; a load that writes
// anything, or takes the data file for an unreadable HOLD file, stops the harness.
inline void load_area_from_input(const std::uint8_t* data, std::size_t size,
                                 const std::function<db::LoadResult(Area&)>& load) {
    if (size < 9) return;
    DisplayDriver& d = display();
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
    if (fd < 0) return;
    const std::size_t n = size - 9;
    if (n && ::write(fd, data + 9, n) != static_cast<ssize_t>(n)) {
        ::close(fd);
        return;
    }
    db::FilesDatabase& db = db::files_database();
    db = db::FilesDatabase{};
    db.in_use = true;
    db.data = fd;
    db.data_source = std::make_unique<db::FileSource>(fd);
    db.data_length = db.data_source->length();
    db.area_index.load_bytes(ax);
    Area area;
    area.number = 7;
    host::fail_writes_after(0);  // any write from here on is seen
    const db::LoadResult loaded = load(area);
    if (loaded == db::LoadResult::hold_file_unreadable) __builtin_trap();
    if (host::write_failure_happened()) __builtin_trap();
    host::clear_write_failure();
    db = db::FilesDatabase{};
    ::close(fd);
}

}  // namespace tk::fuzz
