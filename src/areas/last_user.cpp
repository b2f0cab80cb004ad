#include "areas/last_user.h"

#include <cstdio>
#include <string>

#include "config/privileges.h"
#include "config/rights.h"
#include "config/settings.h"
#include "config/text_format.h"
#include "host/files/paths.h"
#include "host/files/raw_file.h"
#include "host/little_endian.h"
#include "host/screen/console.h"
#include "runtime/program_exit.h"
#include "runtime/run_state.h"
#include "term/display.h"
#include "term/local_devices.h"

namespace tk {

namespace {

// Opens and reads one record: EXIT_LAST_USER_OPEN when it cannot be opened,
// EXIT_LAST_USER_READ on a short read.
std::string read_record(const std::string& path, std::size_t size, bool print_path) {
    int handle = host::raw_open(path.c_str(), host::RAW_READ);
    if (handle < 0) {
        if (print_path) {
            // After what the screen shows so far; on a terminal, after the run's screen,
            // which would cover it.
            if (host::stdout_is_terminal())
                run_state().exit_notes.push_back({path, true});
            else if (local_devices().console_write)
                local_devices().console_write(path + "\n");
        }
        program_exit(EXIT_LAST_USER_OPEN);
    }
    std::string bytes(size, '\0');
    long n = host::raw_read(handle, bytes.data(), size);
    host::raw_close(handle);
    if (n != static_cast<long>(size)) program_exit(EXIT_LAST_USER_READ);
    return bytes;
}

void take_caller(const CallerRecord& r, bool always_remote) {
    Settings& s = settings();
    screen().baud = r.baud;
    run_state().baud = r.baud;
    s.operator_level = r.level;
    // Judged by the caller's own level: the right bits may still be those of the level
    // before (the second command-line pass comes after the configuration granted them).
    if (s.operator_level < s.level_area) {
        run_state().current_area = static_cast<std::int16_t>(r.last_area);
        run_state().caller_area_fixed = true;
    }
    if (always_remote || r.baud != 0) {
        s.mode_flags = static_cast<std::uint16_t>((s.mode_flags & ~DISP_BIOS) | DISP_REMOTE);
    }
    s.set_flag(OPT_CALLER, true);
    compute_rights();
}

}  // namespace

std::optional<CallerRecord> decode_lastus(std::string_view bytes) {
    if (bytes.size() < LASTUS_RECORD_SIZE) return std::nullopt;
    return CallerRecord{host::get_u8(bytes, 138), host::get_u16(bytes, 1024),
                        host::get_u16(bytes, 1034)};
}

std::optional<CallerRecord> decode_user_file(std::string_view bytes) {
    if (bytes.size() < USER_FILE_RECORD_SIZE) return std::nullopt;
    return CallerRecord{level_from_code(static_cast<std::int16_t>(host::get_u16(bytes, 140))),
                        host::get_u16(bytes, 164), host::get_u16(bytes, 172)};
}

std::string lastus_name(int task_number) {
    return text_printf("LASTUS%02X.DAT", static_cast<unsigned>(task_number));
}

void read_lastus(int task_number) {
    std::string path = settings().root_path + lastus_name(task_number);
    take_caller(*decode_lastus(read_record(path, LASTUS_RECORD_SIZE, true)), false);
}

bool read_lastus_before_configuration(const std::string& root, int task_number) {
    std::string path = root + lastus_name(task_number);
    if (!host::dos_exists(path)) return false;
    take_caller(*decode_lastus(read_record(path, LASTUS_RECORD_SIZE, true)), false);
    return true;
}

bool settle_remote_caller_level() {
    Settings& s = settings();
    if (!(s.mode_flags & DISP_REMOTE) || s.has(OPT_CALLER)) return false;
    s.operator_level = LEVEL_NORMAL;
    compute_rights();
    return true;
}

void read_user_file(std::string_view name) {
    std::string path = std::string(name) + ".BBS";
    take_caller(*decode_user_file(read_record(path, USER_FILE_RECORD_SIZE, false)), true);
}

}  // namespace tk
