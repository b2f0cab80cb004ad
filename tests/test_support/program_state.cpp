/*
 * Puts the program's global state back to its start values between tests. reset_program_state
 * covers the whole process and then the test seams, while reset_run_configuration covers what the
 * configuration fills, by assigning fresh objects and releasing what is open. A moment given in
 * TK_TEST_NOW becomes the test clock.
 */
#include "test_support/program_state.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "areas/area.h"
#include "areas/sysfile.h"
#include "btree/cbtree.h"
#include "config/bbs_location.h"
#include "config/settings.h"
#include "database/files_database.h"
#include "driver/process_state.h"
#include "host/call_fault.h"
#include "host/clock.h"
#include "host/files/folder_cache.h"
#include "host/files/folder_lock.h"
#include "host/screen/keyboard.h"
#include "host/write_fault.h"
#include "runtime/exit_hooks.h"
#include "runtime/run_state.h"
#include "term/diagnostics.h"
#include "term/display.h"
#include "term/fossil_state.h"
#include "term/remote_routines.h"
#include "text/dates.h"

namespace tk::test {

std::optional<std::time_t> moment_from_environment() {
    const char* text = std::getenv("TK_TEST_NOW");
    if (!text || !*text) return std::nullopt;
    std::tm tm{};
    const char* end = ::strptime(text, "%Y-%m-%dT%H:%M:%S", &tm);
    // strptime stops where the format ends, so trailing text such as a "Z" is refused too, not
    // just a malformed date.
    if (!end || *end) {
        std::fprintf(stderr, "TK_TEST_NOW: \"%s\" is not YYYY-MM-DDTHH:MM:SS\n", text);
        std::abort();
    }
    // -1 lets mktime work out whether daylight saving time applies at that local time.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

void reset_run_configuration() {
    settings() = Settings{};
    run_state() = RunState{};
    screen() = ScreenState{};
    diagnostics().log_file_named = false;
    bbs_parameters() = BbsParameters{};
    release_areas();
    close_sysfile();
    db::reset_files_database();
    (void)cbexit();  // the engine a files database started, whatever state a test left
    host::release_folder_locks();
    host::clear_injected_keys();
}

void reset_program_state() {
    reset_process_state();
    // The test seams.
    host::clear_write_failure();
    host::clear_host_call_fault();
    // Comes after the reset, so the moment set here stays.
    if (const auto moment = moment_from_environment()) host::set_test_clock(*moment);
}

}  // namespace tk::test
