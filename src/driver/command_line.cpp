#include "driver/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "areas/last_user.h"
#include "config/bbs_location.h"
#include "config/settings.h"
#include "host/files/dos_case.h"
#include "host/files/paths.h"
#include "runtime/program_exit.h"
#include "runtime/run_state.h"
#include "runtime/version.h"
#include "term/display.h"
#include "term/msg_print.h"
#include "term/wait_enter.h"
#include "text/catalogue.h"
#include "text/message_numbers.h"

namespace tk {

namespace {

constexpr std::size_t CONTROL_NAME_MAX = 259;

bool names_control_file(std::string_view arg) {
    std::size_t dot = arg.find('.');
    if (dot == std::string_view::npos || arg.size() < dot + 4) return false;
    std::string_view ext = arg.substr(dot, 4);
    return host::equal_ignore_case(ext, ".cfg");
}

// Sets and clears display-mode bits of the settings.
void change_mode(std::uint16_t set, std::uint16_t clear) {
    std::uint16_t& flags = settings().mode_flags;
    flags = static_cast<std::uint16_t>((flags | set) & ~clear);
}

}  // namespace

namespace {

// The options the usage text of ? leaves out, for --help.
constexpr const char* MORE_HELP[] = {
    "       -tNODE            Remote: read the caller's record LASTUSxx.DAT (xx: NODE in hex)",
    "       -u Name           read the caller's record from Name.BBS (remote)",
    "       -2, -4            25- or 43-line screen",
    "       -h, -?, ?         this text, then wait for a key",
    "       --check           check every area and the files database, change nothing;",
    "                         exit 0 when nothing was found, 25 when something was, 26 when",
    "                         the file base could not be read",
    "       --json            with --check: one JSON object a line for each finding",
    "       --area N          with --check: only area N",
    "       --rebuild-index   1.20/1.70: rebuild the name index from the data file",
    "       --help            this text",
    "       --version         the program's version",
    "       other --options   refused: the reason and this text, exit 27",
    "Environment: TARN_KEL_DRIVES (drive map, e.g. C=/srv/bbs), TARN (BBS parameter file),",
    "TARN-KEL or TARN_KEL (control file's folder), HALCYON, TARN_KEL_PORTn (serial device",
    "or fd:N), COMSPEC, SHELL. A remote run without -t or -u has normal caller's rights.",
    "See tarn-kel(1).",
};

}  // namespace

namespace {

void print_help(std::FILE* out) {
    if (msg_fetch(MSG_USAGE).ok()) {
        do
            std::fprintf(out, "%s\n", msg_current_text());
        while (msg_fetch_next());
    }
    for (const char* line : MORE_HELP)
        std::fprintf(out, "%s\n", line);
    std::fflush(out);
}

// A long option that is not known, or not used as it must be: the usage on standard error and
// the end of the run before anything else happens (a script's typo must not start the editor).
[[noreturn]] void refuse_option(std::string_view arg, const char* why) {
    std::fprintf(stderr, "tarn-kel: %.*s: %s\n", static_cast<int>(arg.size()), arg.data(), why);
    print_help(stderr);
    std::exit(EXIT_BAD_OPTION);
}

// An area number: 1 to 65535, digits only.
int area_number(std::string_view text) {
    if (text.empty() || text.size() > 5) return 0;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n <= 0xFFFF ? n : 0;
}

}  // namespace

void handle_long_options(int argc, char** argv) {
    RunState& run = run_state();
    bool json = false;
    std::string_view area_option;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        // The next argument of -c and -u is a name, whatever it looks like.
        if (arg.size() == 2 && (arg[0] == '-' || arg[0] == '/') &&
            ((arg[1] | 0x20) == 'c' || (arg[1] | 0x20) == 'u')) {
            ++i;
            continue;
        }
        if (arg == "--version") {
            std::printf("tarn-kel (Tarn-Kel) 0.%d\n", PROGRAM_VERSION);
            std::printf("TARN File Area Manager v0.%d, Linux edition, source %s\n", PROGRAM_VERSION,
                        TK_GIT_DESCRIPTION);
            std::fflush(stdout);
            std::exit(EXIT_NORMAL);
        }
        if (arg == "--help") {
            print_help(stdout);
            std::exit(EXIT_NORMAL);
        }
        if (!arg.starts_with("--")) continue;
        if (arg == "--check") {
            run.check_mode = true;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--rebuild-index") {
            run.rebuild_index = true;
        } else if (arg == "--area" || arg.starts_with("--area=")) {
            area_option = arg;
            std::string_view value;
            if (arg == "--area") {
                if (i + 1 >= argc) refuse_option(arg, "an area number must follow");
                value = argv[++i];
            } else {
                value = arg.substr(7);
            }
            run.check_area = area_number(value);
            if (run.check_area == 0)
                refuse_option(arg, "an area number from 1 to 65535 must follow");
        } else {
            refuse_option(arg, "unknown option");
        }
    }
    if (json && !run.check_mode) refuse_option("--json", "only with --check");
    if (!area_option.empty() && !run.check_mode) refuse_option(area_option, "only with --check");
    run.check_json = json;
}

namespace {

// A caller's record that cannot be read ends the run: 13 when it cannot be opened, 14 when
// it is short.
void end_on_caller_record_error(CallerRecordError error) {
    switch (error) {
        case CallerRecordError::none:
            return;
        case CallerRecordError::cannot_open:
            program_exit(EXIT_LAST_USER_OPEN);
        case CallerRecordError::short_read:
            program_exit(EXIT_LAST_USER_READ);
    }
}

}  // namespace

void show_usage() {
    msg_print(MSG_USAGE);
    wait_enter();
    program_exit(EXIT_NORMAL);
}

void parse_command_line(int argc, char** argv, int pass) {
    RunState& run = run_state();
    Settings& s = settings();
    bool task_given = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        if (!arg.empty() && arg[0] == '?') show_usage();
        if (arg.empty() || (arg[0] != '-' && arg[0] != '/')) {
            if (names_control_file(arg))
                run.control_file = std::string(arg.substr(0, CONTROL_NAME_MAX));
            continue;
        }
        // Not the ASCII case fold: setting bit 5 also takes ^R, ^T and ^_ to '2', '4' and '?'.
        char option = arg.size() > 1 ? static_cast<char>(arg[1] | 0x20) : '\0';
        int value = arg.size() > 2 ? std::atoi(argv[i] + 2) : 0;
        switch (option) {
            case 'l':
                run.list_mode = true;
                break;
            case 'c':
                if (i + 1 >= argc) show_usage();
                run.control_file = std::string(argv[++i]).substr(0, CONTROL_NAME_MAX);
                if (!host::dos_exists(run.control_file)) program_exit(EXIT_NO_CONTROL_FILE);
                break;
            case 'a':
                run.current_area = static_cast<std::int16_t>(value);
                run.area_given = true;
                s.set_flag(OPT_AREA_GIVEN, true);
                break;
            case 'b':
                run.baud = value;
                screen().baud = static_cast<std::uint16_t>(value);
                change_mode(DISP_REMOTE, DISP_BIOS);
                break;
            case 'p':
                run.port = value;
                screen().fossil_port = static_cast<std::uint16_t>(value);
                change_mode(DISP_REMOTE, DISP_BIOS);
                break;
            case 'w':
                change_mode(DISP_WATCHDOG, 0);
                break;
            case 'k':
                change_mode(DISP_BIOS, DISP_REMOTE);
                break;
            case 'v':
                change_mode(DISP_ANSI, DISP_AVATAR);
                break;
            case 'd':
                change_mode(DISP_DTR, 0);
                break;
            case '2':
            case '4':
                // The line count asked for: select_display applies it, the exit restores it.
                run.requested_last_row = option == '2' ? 24 : 42;
                screen().line_mode = static_cast<std::uint8_t>(run.requested_last_row);
                break;
            case 't':
                run.task_number = value;
                task_given = true;
                break;
            case 'u':
                if (i + 1 >= argc) show_usage();
                end_on_caller_record_error(read_user_file(argv[++i]));
                break;
            case 'h':
            case '?':
                show_usage();
            default:
                break;
        }
    }
    if (!task_given || !(s.mode_flags & DISP_REMOTE)) return;
    if (pass == 2) {
        end_on_caller_record_error(read_lastus(run.task_number));
        return;
    }
    // The root path is not settled before the configuration is read: the record is looked
    // for in the BBS root the parameter file gives (the start directory when it gives none),
    // where the second pass finds it too. The first pass needs the record's baud rate before
    // the link opens; a record that is not there is left to the second pass.
    std::string root = bbs_root_before_configuration();
    if (root.empty()) root = run.start_directory;
    end_on_caller_record_error(read_lastus_before_configuration(root, run.task_number));
}

}  // namespace tk
