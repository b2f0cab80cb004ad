/*
 * Gives access to the variable-length records of sysfile.dat through one handle shared by the
 * whole run. open_sysfile opens or rewinds it and close_sysfile resets it; count_sysfile_areas
 * decodes each fixed part to learn how far to skip. The two functions for cut records turn a byte
 * count into the name of the first field that is lacking.
 */
#include "areas/sysfile.h"

#include <string>

#include "host/files/raw_file.h"
#include "host/little_endian.h"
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

// Each limit is the end of a field: the record length at offset 36 takes two bytes, so 37 bytes
// lack it and 38 hold it.
const char* sysfile_fixed_missing(std::size_t length) {
    if (length < 34) return "the area number";
    if (length < 38) return "the record length";
    if (length < 39) return "the privilege";
    if (length < 58) return "the lock bits";
    if (length < 85) return "the text lengths";
    return "the rest of the fixed part";
}

// The texts lie one after another, so the limits add up: with lengths 10, 5 and 20, a tail of 12
// bytes lacks the second text and one of 30 the directory path.
const char* sysfile_tail_missing(const SysfileFixed& f, std::size_t length) {
    if (length < f.description_length) return "the description";
    if (length < std::size_t{f.description_length} + f.second_length) return "the second text";
    if (length < std::size_t{f.description_length} + f.second_length + f.directory_length)
        return "the directory path";
    return "the end of the tail";
}

std::string sysfile_path() {
    std::string root = run_state().bbs_root;
    if (!root.empty() && root.back() != '\\' && root.back() != '/') root += '\\';
    return root + "sysfile.dat";
}

namespace {
// Negative while no file is open; a failed open leaves it so, and the next open_sysfile tries
// again.
int sysfile_handle = -1;
}  // namespace

std::optional<int> open_sysfile() {
    int& handle = sysfile_handle;
    if (handle >= 0) {
        // An earlier caller may have left the position anywhere.
        host::raw_seek(handle, 0, host::RAW_SET);
        return handle;
    }
    const std::string path = sysfile_path();
    handle = host::raw_open(path.c_str(), host::RAW_READ);
    if (handle < 0) {
        report_message(MSG_UNABLE_TO_OPEN_FILE, {path.c_str()});
        return std::nullopt;
    }
    return handle;
}

void close_sysfile() {
    // Only read from: its close tells nothing more.
    if (sysfile_handle >= 0) (void)host::raw_close(sysfile_handle);
    sysfile_handle = -1;
}

std::optional<int> count_sysfile_areas(int handle) {
    int count = 0;
    std::string fixed(SYSFILE_FIXED_SIZE, '\0');
    // An incomplete fixed part ends the loop like the end of the file and is not counted.
    while (host::raw_read(handle, fixed.data(), SYSFILE_FIXED_SIZE) ==
           static_cast<long>(SYSFILE_FIXED_SIZE)) {
        ++count;
        SysfileFixed f = decode_sysfile_fixed(fixed);
        // A length below the fixed part would seek backwards: such a record has no tail.
        if (f.record_length <= SYSFILE_FIXED_SIZE) continue;
        // The fixed part is already read, so a record length of 200 moves on by 74.
        if (host::raw_seek(handle, f.record_length - static_cast<long>(SYSFILE_FIXED_SIZE),
                           host::RAW_CUR) < 0) {
            report_message(MSG_UNABLE_TO_LOCATE_FILE);
            return std::nullopt;
        }
    }
    return count;
}

}  // namespace tk
