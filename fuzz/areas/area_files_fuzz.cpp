// Area files of any bytes: SYSTEM*.BBS, SYSTEM%02X.DAT and DIR.BBS through their decoders,
// and sysfile.dat through the counting and the reading of its records from a file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "areas/area_readers.h"
#include "areas/sysfile.h"
#include "host/files/raw_file.h"
#include "runtime/run_state.h"
#include "term/display.h"
#include "term/headless_display.h"

namespace {
const std::string& sysfile_path() {
    static const std::string path = "/tmp/fuzz_sysfile_" + std::to_string(::getpid()) + ".dat";
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Reports of damaged records go to a screen nobody looks at.
    tk::use_headless_display([]() -> int { return '\r'; });
    tk::run_state().list_mode = true;
    tk::Area area;
    if (auto r = tk::decode_system_bbs(bytes)) tk::set_area_paths(area, r->directory);
    if (auto r = tk::decode_system_dat(bytes)) tk::set_area_paths(area, r->directory, r->files_bbs);
    (void)tk::dir_bbs_description(bytes);

    std::FILE* f = std::fopen(sysfile_path().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    int handle = tk::host::raw_open(sysfile_path().c_str(), tk::host::RAW_READ);
    if (handle < 0) {
        ::unlink(sysfile_path().c_str());
        return 0;
    }
    // Gone again at once: nothing of a run stays in the temp folder.
    ::unlink(sysfile_path().c_str());
    (void)tk::count_sysfile_areas(handle);
    (void)tk::read_areas_sysfile(1, 0, handle);  // any outcome will do: no crash is the point
    (void)tk::host::raw_close(handle);           // only read from
    tk::release_areas();
    return 0;
}
