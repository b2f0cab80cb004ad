#include "driver/configuration_loader.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "areas/area.h"
#include "areas/area_cache.h"
#include "areas/area_readers.h"
#include "areas/sysfile.h"
#include "config/bbs_location.h"
#include "config/control_parser.h"
#include "config/log_stream.h"
#include "config/rights.h"
#include "config/settings.h"
#include "database/files_database.h"
#include "host/env.h"
#include "host/files/file_io.h"
#include "host/files/paths.h"
#include "host/files/raw_file.h"
#include "runtime/program_exit.h"
#include "runtime/run_state.h"
#include "term/diagnostics.h"
#include "term/display.h"

namespace tk {

namespace {

constexpr const char* DEFAULT_CONTROL_FILE = "Tarn-Kel.cfg";

// TARN-KEL as the DOS tools set it; TARN_KEL where a POSIX shell (sh, dash under cron, bash)
// cannot export a name with a hyphen. The hyphenated one wins when both are set.
std::string control_directory() {
    auto value = host::get_env("TARN-KEL");
    if (!value) value = host::get_env("TARN_KEL");
    if (!value) return {};
    std::string dir = *value;
    while (!dir.empty() && (dir.back() == ' ' || dir.back() == '\t'))
        dir.pop_back();
    if (dir.empty() || (dir.back() != '\\' && dir.back() != '/')) dir += '\\';
    return dir;
}

// Where a control file was looked for, as the sysop can find it: the name as given and the
// host path it stands for.
std::string place_looked(const std::string& name) {
    auto host = host::host_path(name);
    if (host && !host->starts_with('/')) *host = host::current_directory() + *host;
    std::string place = name;
    if (host && *host != name)
        place += " (" + *host + ")";
    else if (!host)
        place += " (a drive without a folder in TARN_KEL_DRIVES)";
    return place;
}

// The note that names every place looked in for the control file.
std::string places_note(const std::string& first, const std::string& dir) {
    std::string note = "tarn-kel: no control file at " + place_looked(first);
    if (dir.empty())
        note += "; TARN-KEL (or TARN_KEL) names no other folder";
    else
        note += " nor at " + place_looked(dir + DEFAULT_CONTROL_FILE) + ", from TARN-KEL";
    return note;
}

// The cache's time when it is there and valid, else 0; `area_count` the areas it held.
std::time_t load_cache(const std::string& path, int& area_count) {
    area_count = 0;
    auto time = host::file_time(path);
    if (!time) return 0;
    int handle = host::raw_open(path.c_str(), host::RAW_READ);
    if (handle < 0) return 0;
    const bool valid = read_cache(handle, area_count);
    // Only read from: its close tells nothing more.
    (void)host::raw_close(handle);
    return valid ? *time : 0;
}

// The count of a 1.03 or 1.10 area reader; a BBS without area files ends the run.
int areas_or_end(std::optional<int> counted) {
    if (!counted) program_exit(EXIT_NO_AREA_FILES);
    return *counted;
}

}  // namespace

std::string cache_path_for(const std::string& control_file) {
    // The file's own name is cut at its first dot; a dot in a folder's name stays, so the
    // cache lies beside the control file and belongs to it alone.
    std::size_t name_at = control_file.find_last_of("\\/:");
    name_at = name_at == std::string::npos ? 0 : name_at + 1;
    return control_file.substr(0, control_file.find('.', name_at)) + ".prm";
}

void load_configuration() {
    RunState& run = run_state();
    std::string dir = control_directory();
    int section_counter = 1;
    auto halcyon = host::get_env("HALCYON");
    if (!run.control_file.empty() && halcyon) {
        run.control_file = *halcyon;
        section_counter = 0;
    }
    if (run.control_file.empty()) run.control_file = DEFAULT_CONTROL_FILE;
    if (!host::dos_exists(run.control_file)) {
        const std::string first = run.control_file;
        run.control_file = dir + DEFAULT_CONTROL_FILE;
        if (!host::dos_exists(run.control_file)) {
            run.exit_notes.push_back({places_note(first, dir), false});
            program_exit(EXIT_NO_CONTROL_FILE);
        }
    }
    std::time_t control_time = host::file_time(run.control_file).value_or(0);
    std::string cache_path = cache_path_for(run.control_file);

    int rebuild = 0;
    int cached_areas = 0;
    std::time_t cache_time = load_cache(cache_path, cached_areas);
    if (cache_time == 0) ++rebuild;
    if (control_time > cache_time) {
        ++rebuild;
        // The parse starts from the defaults: what the first command-line pass or a
        // last-user record set belongs to this run and must not reach the cache. What
        // init_display found of the local screen (a colour adapter) is part of local_flags
        // from the start, and stays. The line mode an old cache gave the screen goes too:
        // only the control file's "ega" sets it now (the command line's -2/-4 come later).
        Settings fresh;
        fresh.local_flags = screen().adapter_flags;
        settings() = std::move(fresh);
        screen().line_mode = 0;
        release_areas();
        switch (parse_control_file(run.control_file, section_counter)) {
            case ControlFileError::none:
                break;
            case ControlFileError::unreadable:
                program_exit(EXIT_CONTROL_FILE_OPEN);
            case ControlFileError::no_tarn_version:
                program_exit(EXIT_NO_TARN_VERSION);
        }
    }
    // A cache does not run the log keyword: open the log file it names here.
    if ((!run.log_stream || run.log_stream == stdout) && !run.read_only_start())
        open_log_stream(settings());

    locate_bbs();
    Settings& s = settings();
    if (s.root_path.empty()) {
        s.root_path = !run.bbs_root.empty()          ? run.bbs_root
                      : !run.start_directory.empty() ? run.start_directory
                                                     : host::current_directory();
    }

    switch (s.bbs_kind) {
        case BBS_KIND_103:
            rebuild += std::max(0, areas_or_end(read_areas_103(rebuild, cache_time)));
            break;
        case BBS_KIND_110:
            rebuild += std::max(0, areas_or_end(read_areas_110(rebuild, cache_time)));
            break;
        default: {
            switch (run.read_only_start() ? db::open_files_database_read_only()
                                          : db::open_files_database()) {
                case db::OpenError::none:
                    break;
                case db::OpenError::no_database:
                    program_exit(EXIT_NO_DATABASE);
                case db::OpenError::engine:
                    program_exit(EXIT_CBINIT);
                case db::OpenError::in_use:
                case db::OpenError::unusable:
                    program_exit(EXIT_DATABASE_FATAL);
            }
            const std::optional<int> opened = open_sysfile();
            if (!opened) program_exit(EXIT_SYSFILE_OPEN);
            const int sysfile = *opened;
            // A seek that fails inside the file ends the run as a lost line does.
            const std::optional<int> counted = count_sysfile_areas(sysfile);
            if (!counted) program_exit(EXIT_LOST_CARRIER);
            const int defined = *counted;
            if (!db::check_area_index_count(defined)) program_exit(EXIT_DATABASE_FATAL);
            if (defined != cached_areas) {
                release_areas();
                ++rebuild;
            }
            const std::optional<int> read = read_areas_sysfile(rebuild, cache_time, sysfile);
            if (!read) program_exit(EXIT_SYSFILE_TIME);
            rebuild += std::max(0, *read);
            break;
        }
    }

    // A run that changes nothing uses what it read and leaves a stale cache as it is.
    if (rebuild > 0 && !run.read_only_start()) {
        screen_print("param file being updated\n");
        switch (write_cache(cache_path)) {
            case CacheWriteError::none:
                break;
            case CacheWriteError::cannot_create:
                program_exit(EXIT_CACHE_OPEN);
            case CacheWriteError::write_failed:
                program_exit(EXIT_CACHE_WRITE);
        }
    }
    compute_rights();
    DiagnosticsContext& d = diagnostics();
    d.log_file_named = !s.log_file.empty();
    d.menu_text_colour = s.menu_text.text();
    d.menu_select_colour = s.menu_select.text();
}

}  // namespace tk
