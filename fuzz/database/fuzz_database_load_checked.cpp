// The load the editor makes of area 7, with the directory checks on (the frame:
// area_load_input.h): the area's folder and the folders its records name on drive C, a
// folder with a few files in it: every entry is looked up, wildcards matched. Chains, loops
// and lengths past the end must end the load, never hang it or read outside the file; a
// record that cannot be read whole gives -1 and nothing is ever written.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "area_load_input.h"
#include "host/env.h"
#include "host/files/directory_index.h"

namespace {

void make_folder() {
    char name[] = "/tmp/tk-fuzz-load-XXXXXX";
    if (!::mkdtemp(name)) std::abort();
    const std::string root = name;
    ::mkdir((root + "/FILES").c_str(), 0755);
    for (const char* f : {"/FILES/FOO.ZIP", "/FILES/README.TXT", "/FILES/NOTES.TXT", "/BAR.ARC"})
        std::ofstream(root + f) << "bytes";
    if (!tk::host::set_env("TARN_KEL_DRIVES", "C=" + root))
        __builtin_trap();  // no drive map: no run
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (make_folder(), true);
    (void)ready;
    tk::fuzz::load_area_from_input(data, size, [](tk::Area& area) {
        area.directory = "C:\\FILES";
        tk::host::DirectoryIndex folder;
        (void)folder.read(area.directory, 0);  // unreadable: every entry counts as missing
        std::vector<tk::db::FileRecord> out;
        return tk::db::load_area_records(area, out,
                                         {.check_directory = true,
                                          .show_counter = false,
                                          .area_directory = &folder,
                                          .stop_on_damage = false});
    });
    return 0;
}
