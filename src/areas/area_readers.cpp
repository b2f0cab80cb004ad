/*
 * Fills the area table from the BBS's own area files, in three forms: numbered SYSTEM*.BBS files,
 * numbered SYSTEM*.DAT files, or one file holding all records in a row. A reader compares file
 * times with the cache's, decodes what has to be read again, stores it through set_area_paths and
 * has check_area test the folder and FILES.BBS. Areas that fail are reported and counted, and
 * pause_after_errors may then wait for a key. The readers share the settings, the run state and
 * the area table, which may already hold the cached areas when they start.
 */
#include "areas/area_readers.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "areas/sysfile.h"
#include "config/privileges.h"
#include "config/settings.h"
#include "config/text_format.h"
#include "host/dos_time.h"
#include "host/files/dir_search.h"
#include "host/files/dos_case.h"
#include "host/files/file_io.h"
#include "host/files/paths.h"
#include "host/files/raw_file.h"
#include "host/little_endian.h"
#include "host/screen/keyboard.h"
#include "runtime/run_state.h"
#include "term/diagnostics.h"
#include "term/display.h"

namespace tk {

namespace {

constexpr std::size_t DIR_BBS_LINE = 127;

// A directory and a name in it (a separator added when the directory lacks one).
std::string join(const std::string& dir, std::string_view name) {
    std::string out = dir;
    // No separator follows a colon: "D:" and "A.BBS" give "D:A.BBS", which on DOS means the
    // drive's current directory. An empty directory gives the bare name.
    if (!out.empty() && out.back() != '\\' && out.back() != '/' && out.back() != ':') out += '\\';
    out += name;
    return out;
}

// The time of a file the search found, from its DOS stamp. Each conversion reads the zone
// again, and a BBS's area files share few stamps: each is converted once.
class SearchTimes {
  public:
    std::time_t operator()(const host::DirEntry& f) {
        // The date takes the high 16 bits and the time the low 16, so two different stamps cannot
        // share a key.
        const std::uint32_t stamp = (std::uint32_t{f.date} << 16) | f.time;
        auto [at, added] = times_.try_emplace(stamp, 0);
        if (added) at->second = host::from_dos({f.date, f.time});
        return at->second;
    }

  private:
    std::map<std::uint32_t, std::time_t> times_;
};

bool is_bare_drive(std::string_view path) {
    return path.size() == 2 && path[1] == ':';
}

void pause_after_errors(int errors) {
    // Only a run that will show the area picker stops here; one whose area is fixed (-a, a
    // caller's record) runs unattended, as a door or a script, and must not wait for a key.
    const RunState& run = run_state();
    const bool area_fixed = run.area_given || run.caller_area_fixed;
    if (errors > 0 && !run.list_mode && !run.read_only_start() && run.current_area == -1 &&
        !area_fixed) {
        screen_print("non-fatal errors found - return to continue\n");
        if (display().get_key)
            display().get_key();
        else
            host::read_key();
    }
}

// The check of an area as the area files are read; true when a non-fatal error was shown.
// The check run looks at every folder itself and reports what it finds there, with the paths
// as the area files give them.
[[nodiscard]] bool check_area_at_load(Area& area) {
    // check_area, which otherwise maps the drives, is passed over here, so they are mapped now.
    // The area's flags stay as they were.
    if (run_state().check_mode) {
        map_drive(area.directory);
        map_drive(area.files_bbs);
        return false;
    }
    return check_area(area);
}

// A field of an area file record that this program reads.
struct RecordField {
    // Completes the message of cut_short: "the ... at offset ... is missing".
    const char* name;
    std::size_t at;
    std::size_t width;
    bool text;  // zero-terminated within its width
};

// Fields stand in order of offset, so first_missing names the earliest one that is not there.
constexpr RecordField kSystemBbsFields[] = {
    {"privilege", 2, 2, false},
    {"directory path", 164, SYSTEM_BBS_RECORD_SIZE - 164, true},
};
constexpr RecordField kSystemDatFields[] = {
    {"version", 0, 2, false},          {"description", 80, 50, true},
    {"directory path", 130, 40, true}, {"FILES.BBS path", 210, 40, true},
    {"privilege", 272, 1, false},
};

// A number must be there with its full width; a text may be cut off after its terminating zero.
// With 150 bytes, a text at 130 of width 40 counts as present if a zero lies in bytes 130 to 149.
bool field_missing(std::string_view bytes, const RecordField& f) {
    if (f.at + f.width <= bytes.size()) return false;
    if (!f.text || f.at >= bytes.size()) return true;
    return bytes.substr(f.at).find('\0') == std::string_view::npos;
}

template <std::size_t N>
std::string first_missing(std::string_view bytes, const RecordField (&fields)[N]) {
    for (const RecordField& f : fields) {
        if (field_missing(bytes, f))
            return std::string("the ") + f.name + " at offset " + std::to_string(f.at);
    }
    return {};
}

// An area file shorter than its record: reported with what is missing; the file is not
// used. True when it was.
bool cut_short(const std::string& path, std::string_view bytes, std::size_t record_size,
               const std::string& missing) {
    // The size alone does not reject a file: one below record_size passes when the fields read
    // from it are whole.
    if (missing.empty()) return false;
    message_line(text_printf("%s cut short: %zu of %zu bytes, %s is missing\n", path.c_str(),
                             bytes.size(), record_size, missing.c_str())
                     .c_str());
    return true;
}

}  // namespace

std::string system_bbs_missing(std::string_view bytes) {
    return first_missing(bytes, kSystemBbsFields);
}

std::string system_dat_missing(std::string_view bytes) {
    return first_missing(bytes, kSystemDatFields);
}

std::optional<AreaFileRecord> decode_system_bbs(std::string_view bytes) {
    if (bytes.empty() || !system_bbs_missing(bytes).empty()) return std::nullopt;
    AreaFileRecord r;
    // The code is signed: 0xFFFE must reach level_from_code as -2, not as 65534.
    r.privilege = level_from_code(static_cast<std::int16_t>(host::get_u16(bytes, 2)));
    r.directory = host::get_text(bytes, 164, SYSTEM_BBS_RECORD_SIZE - 164);
    return r;
}

std::optional<AreaFileRecord> decode_system_dat(std::string_view bytes) {
    if (!system_dat_missing(bytes).empty()) return std::nullopt;
    // No value also stands for a record of another version; read_areas_110 tells the two cases
    // apart before it reports. The version can be read here because the check above proved its
    // bytes present.
    if (host::get_u16(bytes, 0) != SYSTEM_DAT_VERSION) return std::nullopt;
    AreaFileRecord r;
    r.description = host::get_text(bytes, 80, 50);
    r.directory = host::get_text(bytes, 130, 40);
    r.files_bbs = host::get_text(bytes, 210, 40);
    r.privilege = host::get_u8(bytes, 272);
    return r;
}

// The area number is the decimal part of the name: "system12.bbs" gives 12 and "SYSTEM.BBS" gives
// 0. Leading zeros count for nothing, so "SYSTEM07.BBS" and "SYSTEM7.BBS" name the same area.
std::optional<std::uint16_t> system_bbs_number(std::string_view name) {
    std::string n = host::upper_ascii(name);
    if (n == "SYSTEM.BBS") return 0;
    if (n.size() < 11 || n.substr(0, 6) != "SYSTEM" || n.substr(n.size() - 4) != ".BBS")
        return std::nullopt;
    std::string_view digits = std::string_view(n).substr(6, n.size() - 10);
    // Five digits hold up to 99999, enough for 65535 and far from overflowing; the range test
    // after the loop turns away the rest.
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// Here the number is exactly two hexadecimal digits: "SYSTEM1F.DAT" gives 1 * 16 + 15 = 31, and
// 255 is the highest.
std::optional<std::uint16_t> system_dat_number(std::string_view name) {
    std::string n = host::upper_ascii(name);
    if (n.size() != 12 || n.substr(0, 6) != "SYSTEM" || n.substr(8) != ".DAT") return std::nullopt;
    unsigned value = 0;
    for (char c : n.substr(6, 2)) {
        int digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<std::uint16_t>(value);
}

// "d:\files\games\" becomes "D:\FILES\GAMES"; its last backslash is at 8, so the name offset is 9
// and the short name "GAMES". The directory must not be empty, as the FILES.BBS path would then
// point to the root; the readers test for this first.
void set_area_paths(Area& area, std::string_view directory, std::string_view files_bbs) {
    std::string dir = host::upper_ascii(directory);
    // A root such as "D:\" keeps its backslash, since "D:" alone would mean the drive's current
    // directory.
    if (dir.size() > 1 && dir.back() == '\\' && dir[dir.size() - 2] != ':') dir.pop_back();
    std::size_t cut = dir.find_last_of("\\:");
    area.name_offset = static_cast<std::uint16_t>(cut == std::string::npos ? 0 : cut + 1);
    area.directory = dir;
    std::string own = !dir.empty() && dir.back() == '\\' ? dir + "FILES.BBS" : dir + "\\FILES.BBS";
    area.files_bbs = files_bbs.empty() ? own : host::upper_ascii(files_bbs);
}

// The description is the last line of the file. A line break at the very end starts no further
// line, so "Games\r\nNew files\r\n" gives "New files", while a blank last line gives an empty
// description.
std::string dir_bbs_description(std::string_view bytes) {
    std::string lines;  // as a text-mode read gives them: CR LF becomes LF
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] != '\r' || i + 1 >= bytes.size() || bytes[i + 1] != '\n') lines += bytes[i];
    std::string_view text(lines);
    std::string last;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::size_t stop = end == std::string_view::npos ? text.size() : end;
        // A longer line is taken in pieces of 127 characters: one of 130 gives pieces of 127 and
        // 3, and the 3 are what remains if it is the last line.
        std::size_t n = std::min(stop - pos, DIR_BBS_LINE);
        last = std::string(text.substr(pos, n));
        pos += n;
        if (pos == stop && end != std::string_view::npos) ++pos;
    }
    return last.substr(0, last.find('\0'));
}

void map_drive(std::string& path) {
    if (path.size() < 2 || path[1] != ':') return;
    char drive = path[0];
    // Only capital letters are mapped, so paths must already be in upper case, as set_area_paths
    // leaves them. Drive E looks at entry 2 of the map; a zero entry keeps the letter.
    if (drive < 'C' || drive > 'Z') return;
    char to = settings().drive_map[static_cast<std::size_t>(drive - 'C')];
    if (to) path[0] = to;
}

namespace {
// Keeps the first area path of the run that could not be read.
void note_unreadable(const std::string& path, int error) {
    RunState& run = run_state();
    if (!run.unreadable_area_path.empty()) return;
    run.unreadable_area_path = path;
    run.unreadable_area_error = error;
}
}  // namespace

bool check_area(Area& area) {
    host::TextReader files_bbs;
    return check_area(area, files_bbs);
}

// True means that an error was shown. When the check opens FILES.BBS, the reader is left open for
// the caller to go on with; it is closed first so that a failed check cannot leave the previous
// area's file in it.
bool check_area(Area& area, host::TextReader& files_bbs) {
    files_bbs.close();
    // Such an area is already unusable, and it is not reported again.
    if (area.directory.empty()) return false;
    // What an earlier check (or the cache) found counts no more: a folder gone since then
    // makes the area unusable now.
    area.flags &= static_cast<std::uint16_t>(~(AREA_DIR_EXISTS | AREA_FILES_BBS));
    area.flags |= AREA_CHECKED;
    map_drive(area.directory);
    map_drive(area.files_bbs);
    // The folder's host path, found once: a FILES.BBS in it is looked up from there.
    std::optional<std::string> host_dir;
    if (is_bare_drive(area.directory) && (host::free_space(area.directory) >= 0)) {
        // set_area_paths cuts after the colon, which leaves "D:" with an empty short name; offset
        // 0 shows the drive itself.
        area.name_offset = 0;
        area.flags |= AREA_DIR_EXISTS;
    } else {
        host_dir = host::host_path(area.directory);
        struct stat st;
        if (host_dir && !host_dir->empty() && ::stat(host_dir->c_str(), &st) == 0)
            area.flags |= AREA_DIR_EXISTS;
        else
            host_dir.reset();
    }
    if (!area.has(AREA_DIR_EXISTS)) {
        // A path that cannot be resolved may leave no system error behind, and the message would
        // then report success as the reason.
        if (errno == 0) errno = ENOENT;
        note_unreadable(area.directory, errno);
        message_line(text_printf("area %2d %s\t%s\n", area.number, area.directory.c_str(),
                                 std::strerror(errno))
                         .c_str());
        // Cleared after the message, which still needs the path. The empty directory makes later
        // checks return at once, and without its flag the area is not written to the cache.
        area.directory.clear();
        area.files_bbs.clear();
        return true;
    }
    // With the files database the entries are its records: FILES.BBS is not looked for.
    if (settings().bbs_kind != BBS_KIND_170) {
        // "\FILES.BBS" has 10 characters: "D:\GAMES" with 8 and "D:\GAMES\FILES.BBS" with 18
        // match. A root directory, a bare drive or a FILES.BBS kept elsewhere takes the ordinary
        // open by full path.
        const bool in_folder = host_dir && area.files_bbs.size() == area.directory.size() + 10 &&
                               area.files_bbs.starts_with(area.directory) &&
                               area.files_bbs.ends_with("\\FILES.BBS");
        const bool opened = in_folder
                                ? files_bbs.open_host(host::host_path_in(*host_dir, "FILES.BBS"))
                                : files_bbs.open(area.files_bbs);
        if (!opened) {
            note_unreadable(area.files_bbs, errno);
            message_line(text_printf("area %2d %s\t%s\n", area.number, area.files_bbs.c_str(),
                                     std::strerror(errno))
                             .c_str());
            // The folder's flag stays set: the area keeps its paths and remains usable without a
            // FILES.BBS.
            return true;
        }
    }
    // With the files database this is set although no file was opened, so the flag does not prove
    // that the reader is open.
    area.flags |= AREA_FILES_BBS;
    return false;
}

// The result counts the files whose names give an area number, whether newer than the cache or
// not; no value means that the search found nothing at all.
std::optional<int> read_areas_103(int rebuild, std::time_t cache_time) {
    const std::string& root = settings().root_path;
    auto files = host::find_files(join(root, "SYSTEM*.BBS"), 0);
    if (files.empty()) return std::nullopt;
    int counted = 0;
    int errors = 0;
    SearchTimes time_of;
    for (const host::DirEntry& f : files) {
        auto number = system_bbs_number(f.name);
        if (!number) continue;
        std::string path = join(root, f.name);
        // The file's time as the search found it, without another look at the file.
        const std::time_t time = time_of(f);
        ++counted;
        const bool newer = time > cache_time;
        // A file no newer than the cache is not read again, but its area's folder is still
        // checked. An area that is not in the table is not added here.
        if (rebuild <= 0 && !newer) {
            Area* area = find_area(*number);
            if (area && !area->directory.empty() && check_area_at_load(*area)) ++errors;
            continue;
        }
        // This empties the texts of a record already there, so when the file then proves
        // unreadable or cut short the area is left without a directory, not with its old one.
        Area& area = find_or_make_area(*number);
        auto bytes = host::read_file(path, SYSTEM_BBS_RECORD_SIZE);
        if (!bytes) continue;
        if (cut_short(path, *bytes, SYSTEM_BBS_RECORD_SIZE, system_bbs_missing(*bytes))) continue;
        auto record = decode_system_bbs(*bytes);
        if (!record) continue;
        area.privilege = record->privilege;
        if (record->directory.empty()) continue;
        set_area_paths(area, record->directory);
        // Directory path + "\DIR.BBS" (a bare drive too: "D:\DIR.BBS").
        std::string dir_bbs =
            area.directory + (area.directory.back() == '\\' ? "DIR.BBS" : "\\DIR.BBS");
        // A missing DIR.BBS is shown but not counted as an error, so it does not cause a pause;
        // the description stays empty.
        auto text = host::read_file(dir_bbs);
        if (!text)
            message_line(text_printf("%s not found\n", dir_bbs.c_str()).c_str());
        else
            area.description = dir_bbs_description(*text);
        // Checked like the areas of the other versions, so that the cache keeps it.
        if (check_area_at_load(area)) ++errors;
    }
    pause_after_errors(errors);
    return counted;
}

// Unlike read_areas_103, the result counts the files newer than the cache, and an area whose file
// is skipped is not checked here.
std::optional<int> read_areas_110(int rebuild, std::time_t cache_time) {
    const std::string& root = run_state().bbs_root;
    auto files = host::find_files(join(root, "SYSTEM*.DAT"), 0);
    if (files.empty()) return std::nullopt;
    int newer_files = 0;
    int errors = 0;
    SearchTimes time_of;
    for (const host::DirEntry& f : files) {
        auto number = system_dat_number(f.name);
        if (!number) continue;
        std::string path = join(root, f.name);
        // The file's time as the search found it, without another look at the file.
        const bool newer = time_of(f) > cache_time;
        // Counted before the skip, so a forced rebuild still returns the number of newer files and
        // not the number read.
        newer_files += newer;
        if (rebuild <= 0 && !newer) continue;
        Area& area = find_or_make_area(*number);
        auto bytes = host::read_file(path, SYSTEM_DAT_RECORD_SIZE);
        if (!bytes) continue;
        // A record of another version is no record cut short.
        const bool other_version =
            bytes->size() >= 2 && host::get_u16(*bytes, 0) != SYSTEM_DAT_VERSION;
        // A file of another version goes on to the decoder, whose refusal gives the "not a valid
        // system file" message. One of 0 or 1 bytes shows no version and is reported as cut short.
        if (!other_version &&
            cut_short(path, *bytes, SYSTEM_DAT_RECORD_SIZE, system_dat_missing(*bytes)))
            continue;
        auto record = decode_system_dat(*bytes);
        if (!record) {
            message_line(text_printf("%s not a valid system file\n", path.c_str()).c_str());
            continue;
        }
        area.privilege = record->privilege;
        if (record->directory.empty()) continue;
        set_area_paths(area, record->directory, record->files_bbs);
        area.description = record->description;
        if (check_area_at_load(area)) ++errors;
    }
    pause_after_errors(errors);
    return newer_files;
}

// Returns 1 when the file is newer than the cache and 0 when it is not, even if a rebuild is
// forced; no value means that its time could not be read.
std::optional<int> read_areas_sysfile(int rebuild, std::time_t cache_time, int handle) {
    std::uint16_t date = 0, time = 0;
    if (!host::raw_get_datetime(handle, &date, &time)) return std::nullopt;
    int result = host::from_dos(host::DosStamp{date, time}) > cache_time ? 1 : 0;
    // A rebuild of -1 holds back even a newer file (-1 + 1 = 0), whereas 0 lets the file's time
    // decide.
    if (rebuild + result <= 0) return result;
    // One file holds all the areas, so the table is built anew and areas no longer in the file
    // disappear. Pointers to the old records end here.
    release_areas();
    if (host::raw_seek(handle, 0, host::RAW_SET) < 0) return result;
    int errors = 0;
    std::uint16_t highest = 0;
    std::string fixed(SYSFILE_FIXED_SIZE, '\0');
    const std::string path = sysfile_path();
    for (int record = 1;; ++record) {
        const long got = host::raw_read(handle, fixed.data(), SYSFILE_FIXED_SIZE);
        // Reading nothing is the normal end of the file, unless it happens at the first record. A
        // read error ends the loop without a message.
        if (got != static_cast<long>(SYSFILE_FIXED_SIZE)) {
            if (got > 0) {
                message_line(text_printf("%s cut short: record %d has %ld of its %zu fixed "
                                         "bytes, %s is missing\n",
                                         path.c_str(), record, got, SYSFILE_FIXED_SIZE,
                                         sysfile_fixed_missing(static_cast<std::size_t>(got)))
                                 .c_str());
            } else if (got == 0 && record == 1) {
                message_line(text_printf("%s holds no area record\n", path.c_str()).c_str());
            }
            break;
        }
        SysfileFixed f = decode_sysfile_fixed(fixed);
        Area& area = find_or_make_area(f.number);
        if (f.number > highest) highest = f.number;
        area.privilege = f.privilege;
        area.locks = f.locks;
        // Without this test the subtraction below would go under zero. A record with no tail has
        // no directory, so its area stays unusable.
        if (f.record_length <= SYSFILE_FIXED_SIZE) continue;
        std::string tail(f.record_length - SYSFILE_FIXED_SIZE, '\0');
        const long tail_got = host::raw_read(handle, tail.data(), tail.size());
        if (tail_got != static_cast<long>(tail.size())) {
            message_line(
                text_printf("%s cut short: record %d (area %u) has %ld of its %zu tail bytes, %s "
                            "is missing\n",
                            path.c_str(), record, static_cast<unsigned>(f.number),
                            tail_got < 0 ? 0L : tail_got, tail.size(),
                            sysfile_tail_missing(f, tail_got < 0 ? 0 : tail_got))
                    .c_str());
            // Where the next record begins is no longer known. The area stays in the table with
            // its number, privilege and locks but no directory.
            break;
        }
        std::string_view t(tail);
        area.description = std::string(t.substr(0, f.description_length));
        // The tail holds the description, a second text that is passed over, and the directory.
        // The limit matters because substr throws when it starts past the end: with lengths 20 and
        // 30 in a tail of 40 bytes, 50 becomes 40 and the directory is empty.
        std::size_t at = std::min<std::size_t>(t.size(), f.description_length + f.second_length);
        std::string_view directory = t.substr(at, f.directory_length);
        if (!directory.empty()) set_area_paths(area, directory);
        if (check_area_at_load(area)) ++errors;
    }
    // Set after a reading of the records; the earlier returns leave the stored value alone.
    settings().highest_area = highest;
    pause_after_errors(errors);
    return result;
}

}  // namespace tk
