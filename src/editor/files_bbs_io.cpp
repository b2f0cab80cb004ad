#include "editor/files_bbs_io.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <unordered_set>

#include "areas/area.h"
#include "config/settings.h"
#include "editor/dialogs.h"
#include "editor/editor_metrics.h"
#include "editor/editor_screen.h"
#include "editor/editor_state.h"
#include "editor/files_bbs_change.h"
#include "editor/files_bbs_format.h"
#include "editor/listing.h"
#include "editor/listing_loader.h"
#include "host/directory_index.h"
#include "host/dos_case.h"
#include "host/file_replace.h"
#include "host/folder_cache.h"
#include "host/folder_names.h"
#include "host/paths.h"
#include "host/text_file.h"
#include "runtime/run_state.h"
#include "term/diagnostics.h"
#include "term/display.h"
#include "text/message_numbers.h"

namespace tk {

namespace {

// Characters that replace the last one of the backup name after ".BAK" is taken.
constexpr std::string_view BACKUP_COUNTERS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Temporary files of a save that a killed run left behind are removed when this long has
// passed since they were last worked on.
constexpr int LEFTOVER_AGE_SECONDS = 300;

// FILES.BBS is written in blocks of this size.
constexpr std::size_t WRITE_BLOCK = std::size_t{1} << 20;

// The line count of a load is shown for every this many lines, and at the end.
constexpr int LINE_COUNT_STEP = 64;

// How often a save starts again when another program changes FILES.BBS while it is
// written; after that the operator is asked.
constexpr int SAVE_TRIES = 3;

void show_orphan_search(const host::DirectoryIndex& dir) {
    display().move_to(2, 2);
    screen_print("looking for orphans");
    add_orphans(listing(), dir);
}

long long wall_clock_ns() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Keeps what the file holds now that the listing stands for it.
void remember_files_bbs(std::string_view bytes, const host::FileIdentity& identity) {
    editor().files_bbs_seen = seen_files_bbs(bytes, identity);
}

// Offers to create a FILES.BBS that could not be opened (errno says why); true when there
// is one now. One that is there but cannot be read is never replaced.
bool create_files_bbs(Area& area) {
    const bool missing = errno == ENOENT || errno == ENOTDIR;
    const int prompt = run_state().prompt_row;
    display().move_clear_eol(prompt - 1, 0);
    show_error_text(area.files_bbs.c_str());
    const int answer = ask(MSG_CREATE_FILES_BBS, 'c', prompt, 40, 1);
    display().move_clear_eol(prompt, 0);
    if (answer == 'N') return false;
    host::AtomicFileWriter out;
    if (!missing || !out.open(area.files_bbs, host::FileMode::text) || !out.write("\n") ||
        !out.commit()) {
        error_line(" Unable to create ", area.files_bbs.c_str(), 0);
        return false;
    }
    remember_files_bbs("\r\n", host::identity_of(out.target()));
    area.flags |= AREA_FILES_BBS;
    return true;
}

// The count after "Reading line: ".
void show_line_count(int count) {
    display().move_to(2, 17);
    screen_print("%04d", count);
}

void read_lines(std::string_view bytes, const host::DirectoryIndex& dir) {
    const std::size_t trim = settings().has(OPT_TRIM) ? editor_metrics().description_width : 0;
    std::string_view text;
    int count = 0;
    while (host::next_text_line(bytes, text)) {
        for (std::string_view piece : files_bbs_pieces(text)) {
            // The screen is drawn a few times a second: every line's count would cost more
            // than the line, and only some would ever be seen.
            if (++count % LINE_COUNT_STEP == 1) show_line_count(count);
            add_files_bbs_line(listing(), clean_files_bbs_line(piece), dir, trim);
        }
    }
    if (count > 0) show_line_count(count);
}

// Where a save writes: the folder of FILES.BBS, read once for every name the save needs,
// and FILES.BBS under the name it has on disk.
struct SavePlace {
    host::FolderNames folder;
    std::string name;  // on disk, or as the area gives it when there is none
    std::string path;  // host path
};

bool find_save_place(const Area& area, SavePlace& place) {
    const host::PathParts parts = host::split_path(area.files_bbs);
    std::string dir;
    if (!parts.dir.empty()) {
        auto resolved = host::host_path(parts.dir);
        if (!resolved || resolved->empty()) {
            errno = ENOENT;
            return false;
        }
        dir = *resolved;
    }
    if (parts.name.empty()) {
        errno = ENOENT;
        return false;
    }
    // A folder that can be written but not read still takes the save, under the names as
    // given (the links and renames then find out what is taken).
    place.folder.read(dir);
    place.name = place.folder.find(parts.name).value_or(std::string(parts.name));
    place.path = place.folder.dir() + place.name;
    return true;
}

// Names that equal `first_backup` but for its last character, without regard to case.
bool is_backup_name(std::string_view name, std::string_view first_backup) {
    return name.size() == first_backup.size() && !name.empty() &&
           host::equal_ignore_case(name.substr(0, name.size() - 1),
                                   first_backup.substr(0, first_backup.size() - 1));
}

// Removes the temporary files a killed save of this FILES.BBS or its backups left here.
void remove_leftovers(const SavePlace& place) {
    const std::string first_backup = backup_name(place.name);
    host::remove_stale_temporaries(
        place.folder,
        [&](std::string_view target) {
            return host::equal_ignore_case(target, place.name) ||
                   is_backup_name(target, first_backup);
        },
        LEFTOVER_AGE_SECONDS);
}

// Gives FILES.BBS the first free backup name as a second name, leaving FILES.BBS where it
// is. Only a name that is taken moves on to the next one; any other failure ends the
// search. False (errno set, `tried` the last DOS name tried) when no backup was made.
bool make_backup(const Area& area, SavePlace& place, std::string& tried) {
    tried = backup_name(area.files_bbs);
    std::string name(host::split_path(tried).name);
    auto attempt = [&] {
        if (place.folder.find(name)) {
            errno = EEXIST;
            return false;
        }
        if (host::host_link_or_copy(place.path, place.folder.dir() + name) != 0) return false;
        place.folder.add(name);
        return true;
    };
    if (attempt()) return true;
    for (char c : BACKUP_COUNTERS) {
        if (errno != EEXIST) return false;
        tried.back() = c;
        name.back() = c;
        if (attempt()) return true;
    }
    return false;
}

// What is on disk now, and how it stands to what the listing was read from.
struct OnDisk {
    std::string bytes;
    host::FileIdentity identity;
    FilesBbsChange change;
};

// The file is as read when device, inode, size and both times are the ones the read saw,
// and its status changed long enough before the read that a change within the same tick
// of the filesystem's clock could not have left its times as they were.
bool unchanged_since_read(const std::string& path, const FilesBbsSeen& seen,
                          host::FileIdentity& now) {
    if (!seen.known || seen.read_at_ns == 0 || !seen.identity.exists) return false;
    now = host::identity_of(path);
    if (now != seen.identity || now.ctime_ns != seen.identity.ctime_ns) return false;
    // Whole seconds: a coarse clock, which needs longer to be sure of.
    const long long settle = seen.identity.ctime_ns % 1'000'000'000 == 0
                                 ? host::FolderCache::kCoarseSettleNanoseconds
                                 : host::FolderCache::kFineSettleNanoseconds;
    return seen.read_at_ns - seen.identity.ctime_ns >= settle;
}

void look_at_disk(const std::string& path, OnDisk& disk) {
    disk.bytes.clear();
    if (unchanged_since_read(path, editor().files_bbs_seen, disk.identity)) {
        disk.change = {};
        ++editor().files_bbs_compared_by_times;
        return;
    }
    const bool readable = host::read_whole_file(path, disk.bytes, disk.identity);
    disk.change = compare_with_seen(editor().files_bbs_seen, readable, disk.bytes);
}

// The names of the entries the listing writes.
std::unordered_set<std::string> saved_names(Listing& lines) {
    std::unordered_set<std::string> names;
    for (int i = 0; i < lines.count(); ++i) {
        const ListingLine& line = lines.line_at(i);
        if (line.is_file() && !line.has(LINE_ORPHAN | LINE_MATCH)) names.insert(line.name);
    }
    return names;
}

// The listing as it goes on disk (lines ended by CR LF).
std::string listing_bytes(Listing& lines) {
    std::string out;
    std::size_t size = 0;
    for (int i = 0; i < lines.count(); ++i) {
        const ListingLine& line = lines.line_at(i);
        size += line.name.size() + line.description.size() + 16;
    }
    out.reserve(size);
    for (int i = 0; i < lines.count(); ++i)
        append_files_bbs_bytes(out, lines.line_at(i));
    return out;
}

bool write_blocks(host::AtomicFileWriter& out, std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size(); at += WRITE_BLOCK)
        if (!out.write(bytes.substr(at, WRITE_BLOCK))) return false;
    return true;
}

// Asks whether another program's change to FILES.BBS is to be overwritten.
bool overwrite_asked() {
    const int prompt = run_state().prompt_row;
    const int answer =
        ask_text("FILES.BBS was changed by another program! Overwrite it? N", 'c', prompt, 60, 1);
    display().move_clear_eol(prompt, 0);
    return answer == 'Y';
}

// The system's error text after `text`.
std::string with_error_text(const std::string& text) {
    return text + ": " + std::strerror(errno);
}

}  // namespace

std::string backup_name(std::string_view files_bbs) {
    std::string name(files_bbs);
    const std::size_t dot = name.rfind('.');
    const std::size_t sep = name.find_last_of("\\/:");
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) name.resize(dot);
    return name + ".BAK";
}

int read_files_bbs(Area& area) {
    display().move_to(2, 2);
    screen_print("Reading line: ");
    editor().files_bbs_seen = FilesBbsSeen{};
    const host::DirectoryIndex dir = read_directory_index(area);
    const auto path = host::host_path(area.files_bbs);
    std::string bytes;
    host::FileIdentity identity;
    errno = ENOENT;
    const long long read_at = wall_clock_ns();
    if (path && !path->empty() && host::read_whole_file(*path, bytes, identity)) {
        read_lines(bytes, dir);
        remember_files_bbs(bytes, identity);
        editor().files_bbs_seen.read_at_ns = read_at;
    } else if (identity.exists) {
        // A file that cannot be read to its end must never be saved over.
        report_message(MSG_READ_ERROR, {area.files_bbs.c_str()});
        listing().clear();
        return 0;
    } else if (!create_files_bbs(area)) {
        return 0;
    }
    show_orphan_search(dir);
    go_top();
    return 1;
}

host::DirectoryIndex read_directory_index(const Area& area) {
    host::DirectoryIndex index;
    // An unreadable directory leaves every entry missing; an area without one has no orphans
    // (an empty path would read the working directory).
    if (!area.directory.empty()) index.read(area.directory, 0);
    return index;
}

void find_orphans(Area& area) {
    show_orphan_search(read_directory_index(area));
}

void find_orphans(const host::DirectoryIndex& dir) {
    show_orphan_search(dir);
}

int write_files_bbs(Area& area) {
    Listing& lines = listing();
    if (!lines.changed()) {
        lines.clear_changed();
        return 1;
    }
    const char* path = area.files_bbs.c_str();
    SavePlace place;
    if (!find_save_place(area, place)) {
        error_line(" Can't Open FILES.BBS", path, 0);
        return 0;
    }
    remove_leftovers(place);
    const std::string listing_text = listing_bytes(lines);
    bool overwrite = false;  // the operator chose to overwrite another program's change
    for (int tries = 1;; ++tries) {
        OnDisk disk;
        look_at_disk(place.path, disk);
        if (disk.change.kind == DiskChange::other && !overwrite) {
            if (!overwrite_asked()) {
                error_line(" Not saved: FILES.BBS left as another program changed it,", path, 0);
                return 0;
            }
            overwrite = true;
        }
        int kept = 0;
        const std::string added = disk.change.kind == DiskChange::appended
                                      ? kept_lines(disk.change.added, saved_names(lines), kept)
                                      : "";

        host::AtomicFileWriter out;
        if (!out.open_host(place.path, host::FileMode::binary)) {
            error_line(" Can't Open FILES.BBS", path, 0);
            return 0;
        }
        if (!write_blocks(out, listing_text) || !write_blocks(out, added) || !out.finish()) {
            report_message(MSG_WRITE_ERROR, {path});
            return 0;
        }

        // The backup is a second name of the old file, which stays FILES.BBS until the new
        // one takes its place in one rename.
        std::string backup;
        if (!area.has(AREA_BACKUP_MADE) && area.has(AREA_FILES_BBS) && settings().has(OPT_BACKUP) &&
            disk.identity.exists) {
            if (!make_backup(area, place, backup)) {
                error_line(" Unable to make backup", with_error_text(backup).c_str(), 0);
                return 0;
            }
            area.flags |= AREA_BACKUP_MADE;
        }

        // Another look, as late as can be: a change now starts the save again.
        if (host::identity_of(place.path) != disk.identity && !overwrite) {
            if (tries < SAVE_TRIES) continue;
            if (!overwrite_asked()) {
                error_line(" Not saved: FILES.BBS left as another program changed it,", path, 0);
                return 0;
            }
        }

        const bool committed = out.commit();
        if (out.replaced()) {
            const host::FileIdentity written = host::identity_of(place.path);
            if (added.empty())
                remember_files_bbs(listing_text, written);
            else
                remember_files_bbs(listing_text + added, written);
        }
        if (!committed) {
            report_message(MSG_WRITE_ERROR, {path});
            return 0;
        }
        lines.clear_changed();
        if (kept > 0) {
            const std::string note = " Kept " + std::to_string(kept) +
                                     (kept == 1 ? " line" : " lines") + " another program added to";
            error_line(note.c_str(), path, 0);
        }
        return 1;
    }
}

}  // namespace tk
