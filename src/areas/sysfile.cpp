#include "areas/sysfile.h"

#include <string>

#include "host/little_endian.h"
#include "host/raw_file.h"
#include "runtime/program_exit.h"
#include "runtime/run_state.h"
#include "term/diagnostics.h"
#include "text/message_numbers.h"

namespace tk {

SysfileFixed decode_sysfile_fixed(std::string_view fixed) {
    SysfileFixed f;
    f.number = host::get_u16(fixed, 32);
    f.record_length = host::get_u16(fixed, 36);
    f.privilege = host::get_u8(fixed, 38);
    f.locks = host::get_u32(fixed, 54);
    f.description_length = host::get_u8(fixed, 82);
    f.second_length = host::get_u8(fixed, 83);
    f.directory_length = host::get_u8(fixed, 84);
    return f;
}

namespace {
int sysfile_handle = -1;
}  // namespace

int open_sysfile() {
    int& handle = sysfile_handle;
    if (handle >= 0) {
        host::raw_seek(handle, 0, host::RAW_SET);
        return handle;
    }
    std::string root = run_state().bbs_root;
    if (!root.empty() && root.back() != '\\' && root.back() != '/') root += '\\';
    std::string path = root + "sysfile.dat";
    handle = host::raw_open(path.c_str(), host::RAW_READ);
    if (handle < 0) {
        report_message(MSG_UNABLE_TO_OPEN_FILE, {path.c_str()});
        program_exit(EXIT_SYSFILE_OPEN);
    }
    return handle;
}

void close_sysfile() {
    if (sysfile_handle >= 0) host::raw_close(sysfile_handle);
    sysfile_handle = -1;
}

int count_sysfile_areas(int handle) {
    int count = 0;
    std::string fixed(SYSFILE_FIXED_SIZE, '\0');
    while (host::raw_read(handle, fixed.data(), SYSFILE_FIXED_SIZE) ==
           static_cast<long>(SYSFILE_FIXED_SIZE)) {
        ++count;
        SysfileFixed f = decode_sysfile_fixed(fixed);
        // A length below the fixed part would seek backwards: such a record has no tail.
        if (f.record_length <= SYSFILE_FIXED_SIZE) continue;
        if (host::raw_seek(handle, f.record_length - static_cast<long>(SYSFILE_FIXED_SIZE),
                           host::RAW_CUR) < 0) {
            report_message(MSG_UNABLE_TO_LOCATE_FILE);
            program_exit(EXIT_LOST_CARRIER);
        }
    }
    return count;
}

}  // namespace tk
