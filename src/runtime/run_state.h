// The state of the run that start-up sets and that lives for the whole run.
#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "runtime/version.h"

namespace tk {

struct RunState {
    std::time_t start_time = 0;       // clock at entry, for the -l run time report
    std::FILE* log_stream = nullptr;  // standard output, or the log file in -l mode
    std::string control_file;         // control-file name (at most 259 characters)
    std::string version_text = program_version_text();
    std::string start_directory;     // current drive and directory with a trailing backslash
    std::string bbs_root;            // filled by locating the BBS
    std::int16_t current_area = -1;  // -1: none (the area picker runs)
    bool list_mode = false;          // -l
    // --check and --rebuild-index: the run reads the file base and changes nothing but the
    // name index it is asked to rebuild; start-up writes no cache, lock or log.
    bool check_mode = false;     // --check
    bool check_json = false;     // --json: the findings as JSON lines
    int check_area = 0;          // --area N: only that area (0: every area)
    bool rebuild_index = false;  // --rebuild-index
    [[nodiscard]] bool read_only_start() const { return check_mode || rebuild_index; }

    // Values the command line sets (both passes).
    int baud = 0;                // -b
    int port = 0;                // -p
    int requested_last_row = 0;  // -2: 24, -4: 42, 0: leave the screen as it is
    int task_number = -1;        // -t, -1 when none
    // The area the run edits is fixed (by -a, or by a caller's record that may not change
    // areas): no pause for the area picker while the configuration is read.
    bool area_given = false;         // -a
    bool caller_area_fixed = false;  // the caller's record set the current area

    // Lines written once the terminal is restored (the screen of the run would hide them
    // before): what the sysop at the console should read after the run.
    struct ExitNote {
        std::string text;
        bool standard_output = false;  // else standard error
    };
    std::vector<ExitNote> exit_notes;

    // The row of questions and of the error line (the last row but one); start-up sets it
    // once the display is final.
    int prompt_row = 23;

    // The first area path (directory or FILES.BBS) whose check failed in this run, and why.
    std::string unreadable_area_path;
    int unreadable_area_error = 0;
    // The DOS shell's prompt setting ("PS1=..." or "PROMPT=..."), made at the first shell of
    // the run from the operator's own prompt; empty until then.
    std::string shell_prompt;
};

RunState& run_state();

}  // namespace tk
