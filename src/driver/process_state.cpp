/*
 * Puts the process-wide objects back to what a fresh start finds, so that another run can follow
 * in the same process. Plain state is replaced by a default-constructed value, while things that
 * hold files, locks or engine memory go through their own release calls. The order matters where
 * one step would undo or need another.
 */
#include "driver/process_state.h"

#include "areas/area.h"
#include "areas/sysfile.h"
#include "btree/block_cache.h"
#include "btree/cbtree.h"
#include "config/bbs_location.h"
#include "config/settings.h"
#include "database/files_database.h"
#include "driver/startup.h"
#include "host/clock.h"
#include "host/files/folder_cache.h"
#include "host/files/folder_lock.h"
#include "host/screen/console.h"
#include "host/screen/keyboard.h"
#include "host/screen/pc_screen.h"
#include "runtime/exit_hooks.h"
#include "runtime/program_exit.h"
#include "runtime/run_state.h"
#include "term/diagnostics.h"
#include "term/display.h"
#include "term/fossil_state.h"
#include "term/remote_routines.h"
#include "text/catalogue.h"
#include "text/dates.h"

namespace tk {

void reset_process_state() {
    // The settings and run state are already at their defaults when the areas, sysfile.dat and the
    // database are closed below, so those steps cannot count on the finished run's values.
    settings() = Settings{};
    run_state() = RunState{};
    screen() = ScreenState{};
    bbs_parameters() = BbsParameters{};
    release_areas();
    close_sysfile();
    db::reset_files_database();
    // The engine a files database started; its files were closed with the database.
    (void)cbexit();
    host::release_folder_locks();
    bt::block_cache_limit(bt::kDefaultBlockCacheBytes);
    host::reset_keyboard();
    exit_hooks() = ExitHooks{};
    // Exit steps run once per process until this call; without it a second run's exit would pass
    // over the steps the first one had done.
    reset_exit_steps();
    display() = DisplayDriver{};
    local_devices() = LocalDevices{};
    remote_routines() = RemoteRoutines{};
    fossil_state() = FossilState{};
    diagnostics() = DiagnosticsContext{};
    // Has to follow the resets of exit_hooks() and diagnostics(): installed earlier, anything it
    // sets in them would be overwritten.
    install_exit_reports();
    date_settings() = DateSettings{};
    msg_reset_working_entry();
    host::clear_test_clock();
    host::folder_cache().clear();
    host::reset_console_state();
    host::reset_pc_screen();
    startup_forget_screen_refusal();
}

}  // namespace tk
