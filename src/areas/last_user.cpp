/*
 * Loads a caller's record from one of two fixed-size layouts and applies it to the run.
 * read_record fetches the bytes, a decoder picks level, baud rate and last area out of them, and
 * take_caller puts these into the settings, the run state and the screen, then recomputes the
 * rights. A record that could not be read in full changes none of this. settle_remote_caller_level
 * handles a remote run without a record; it tests OPT_CALLER, which take_caller sets, so it has to
 * run after the readers.
 */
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
#include "runtime/run_state.h"
#include "term/display.h"
#include "term/local_devices.h"

namespace tk {

namespace {

// Opens and reads one record of `size` bytes into `bytes`.
CallerRecordError read_record(const std::string& path, std::size_t size, bool print_path,
                              std::string& bytes) {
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
        return CallerRecordError::cannot_open;
    }
    // Sized before the read, so after a short read `bytes` still has the full length; callers must
    // go by the result, not by the size.
    bytes.assign(size, '\0');
    long n = host::raw_read(handle, bytes.data(), size);
    // A descriptor only read from: its close tells nothing more.
    (void)host::raw_close(handle);
    // A longer file passes, as only its first `size` bytes are asked for; a failed read counts as
    // short.
    return n == static_cast<long>(size) ? CallerRecordError::none : CallerRecordError::short_read;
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
        // Baud 0 leaves the display mode of a LASTUS caller alone, while a user file forces remote
        // even then.
        s.mode_flags = static_cast<std::uint16_t>((s.mode_flags & ~DISP_BIOS) | DISP_REMOTE);
    }
    s.set_flag(OPT_CALLER, true);
    // Last, because the rights follow from the level set above.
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
    // The level is stored here as a signed 16-bit code that needs translating, whereas LASTUS
    // holds the level itself in one byte.
    return CallerRecord{level_from_code(static_cast<std::int16_t>(host::get_u16(bytes, 140))),
                        host::get_u16(bytes, 164), host::get_u16(bytes, 172)};
}

std::string lastus_name(int task_number) {
    // Task 10 gives "LASTUS0A.DAT".
    return text_printf("LASTUS%02X.DAT", static_cast<unsigned>(task_number));
}

CallerRecordError read_lastus(int task_number) {
    std::string path = settings().root_path + lastus_name(task_number);
    std::string bytes;
    const CallerRecordError error = read_record(path, LASTUS_RECORD_SIZE, true, bytes);
    // The dereference holds because `none` means all LASTUS_RECORD_SIZE bytes arrived, which is
    // all the decoder asks for.
    if (error == CallerRecordError::none) take_caller(*decode_lastus(bytes), false);
    return error;
}

CallerRecordError read_lastus_before_configuration(const std::string& root, int task_number) {
    std::string path = root + lastus_name(task_number);
    // Tested first, since read_record would report the path of a file that is merely absent.
    if (!host::dos_exists(path)) return CallerRecordError::none;
    std::string bytes;
    const CallerRecordError error = read_record(path, LASTUS_RECORD_SIZE, true, bytes);
    if (error == CallerRecordError::none) take_caller(*decode_lastus(bytes), false);
    return error;
}

bool settle_remote_caller_level() {
    Settings& s = settings();
    if (!(s.mode_flags & DISP_REMOTE) || s.has(OPT_CALLER)) return false;
    s.operator_level = LEVEL_NORMAL;
    compute_rights();
    return true;
}

CallerRecordError read_user_file(std::string_view name) {
    std::string path = std::string(name) + ".BBS";
    std::string bytes;
    const CallerRecordError error = read_record(path, USER_FILE_RECORD_SIZE, false, bytes);
    if (error == CallerRecordError::none) take_caller(*decode_user_file(bytes), true);
    return error;
}

}  // namespace tk
