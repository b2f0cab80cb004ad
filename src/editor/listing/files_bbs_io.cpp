#include "editor/listing/files_bbs_io.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

#include "areas/area.h"
#include "config/log_stream.h"
#include "config/settings.h"
#include "editor/dialogs.h"
#include "editor/editor_metrics.h"
#include "editor/editor_screen.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "editor/listing/file_paths.h"
#include "editor/listing/files_bbs_change.h"
#include "editor/listing/files_bbs_format.h"
#include "editor/listing/listing.h"
#include "editor/listing/listing_loader.h"
#include "host/files/directory_index.h"
#include "host/files/dos_case.h"
#include "host/files/file_append.h"
#include "host/files/file_replace.h"
#include "host/files/folder_cache.h"
#include "host/files/folder_names.h"
#include "host/files/path_confine.h"
#include "host/files/paths.h"
#include "host/files/text_file.h"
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

void show_orphan_search(EditorSession& session, const host::DirectoryIndex& dir) {
    display().move_to(2, 2);
    screen_print("looking for orphans");
    const Area* area = session.editor.area;
    const std::string first_backup =
        area ? backup_name(host::split_path(area->files_bbs).name) : "FILES.BAK";
    add_orphans(session.listing, dir, first_backup);
}

long long wall_clock_ns() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Keeps what the file holds now that the listing stands for it.
void remember_files_bbs(EditorSession& session, std::string_view bytes,
                        const host::FileIdentity& identity) {
    session.editor.files_bbs_seen = seen_files_bbs(bytes, identity);
}

// The same for bytes that were hashed as they were written.
void remember_files_bbs(EditorSession& session, const BytesHash& bytes,
                        const host::FileIdentity& identity) {
    session.editor.files_bbs_seen = seen_files_bbs(bytes, identity);
}

// Offers to create a FILES.BBS that could not be opened (errno says why); true when there
// is one now. One that is there but cannot be read is never replaced.
bool create_files_bbs(EditorSession& session, Area& area) {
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
    remember_files_bbs(session, "\r\n", host::identity_of(out.target()));
    area.flags |= AREA_FILES_BBS;
    return true;
}

// The count after "Reading line: ".
void show_line_count(int count) {
    display().move_to(2, 17);
    screen_print("%04d", count);
}

// FILES.BBS taken in as it is read, block by block: the lines are made from each block's
// whole lines, a line cut by the end of a block waits for the rest of it.
class FilesBbsReader {
  public:
    FilesBbsReader(Listing& listing, const host::DirectoryIndex& dir, std::size_t trim)
        : listing_(listing), dir_(dir), trim_(trim) {}

    void take(std::string_view block) {
        hash_.add(block);
        lines_.take(block, [this](std::string_view text) { add_line(text); });
    }

    // The last line when the file does not end in a line end; then the count shown.
    void finish() {
        lines_.finish([this](std::string_view text) { add_line(text); });
        if (count_ > 0) show_line_count(count_);
    }

    const BytesHash& hash() const { return hash_; }

  private:
    void add_line(std::string_view text) {
        for (std::string_view piece : files_bbs_pieces(text)) {
            // The screen is drawn a few times a second: every line's count would cost more
            // than the line, and only some would ever be seen.
            if (++count_ % LINE_COUNT_STEP == 1) show_line_count(count_);
            add_files_bbs_line(listing_, clean_files_bbs_line(piece), dir_, trim_);
        }
    }

    Listing& listing_;
    const host::DirectoryIndex& dir_;
    const std::size_t trim_;
    BytesHash hash_;
    host::TextLineBlocks lines_;
    int count_ = 0;
};

// Where a save writes: the folder of FILES.BBS, read once for every name the save needs,
// and FILES.BBS under the name it has on disk.
struct SavePlace {
    host::FolderNames folder;
    std::string name;      // on disk, or as the area gives it when there is none
    std::string path;      // host path of the file written (a link's target)
    bool outside = false;  // FILES.BBS is a link that leads off the drive map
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
    (void)place.folder.read(dir);
    place.name = place.folder.find(parts.name).value_or(std::string(parts.name));
    place.path = place.folder.dir() + place.name;
    // A linked FILES.BBS is written at the link's target, on the drive map only; its
    // backups stay beside the link.
    bool outside = false;
    const auto target = host::link_target_on_map(place.path, outside);
    if (!target) {
        place.outside = true;
        errno = EACCES;
        return false;
    }
    place.path = *target;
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

// When every backup name is taken: the oldest of the numbered backups (modification time,
// then name) gets the old FILES.BBS in its place. The first backup, the listing from before
// the first save, is never replaced. False (errno set) when that failed.
bool replace_oldest_backup(SavePlace& place, std::string& tried) {
    std::string oldest;
    long long oldest_time = 0;
    std::string name(host::split_path(tried).name);
    for (char c : BACKUP_COUNTERS) {
        if (c == 'K') continue;  // the first backup itself
        name.back() = c;
        const auto on_disk = place.folder.find(name);
        if (!on_disk) continue;
        struct stat st;
        if (::lstat((place.folder.dir() + *on_disk).c_str(), &st) != 0) continue;
        const long long t =
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        if (oldest.empty() || t < oldest_time || (t == oldest_time && *on_disk < oldest)) {
            oldest = *on_disk;
            oldest_time = t;
        }
    }
    if (oldest.empty()) {
        errno = EEXIST;
        return false;
    }
    const std::string dir(host::split_path(tried).dir);
    tried = dir + oldest;
    return host::host_link_or_copy_over(place.path, place.folder.dir() + oldest);
}

// Gives FILES.BBS the first free backup name as a second name, leaving FILES.BBS where it
// is. Only a name that is taken moves on to the next one; any other failure ends the
// search; with every name taken the oldest numbered backup is replaced (`replaced` set).
// False (errno set, `tried` the last DOS name tried) when no backup was made.
bool make_backup(const Area& area, SavePlace& place, std::string& tried, bool& replaced) {
    replaced = false;
    tried = backup_name(area.files_bbs);
    std::string name(host::split_path(tried).name);
    auto attempt = [&] {
        if (place.folder.find(name)) {
            errno = EEXIST;
            return false;
        }
        if (!host::host_link_or_copy(place.path, place.folder.dir() + name)) return false;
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
    if (errno != EEXIST) return false;
    replaced = true;
    return replace_oldest_backup(place, tried);
}

// What is on disk now, and how it stands to what the listing was read from.
struct OnDisk {
    std::string bytes;  // empty when the file was compared by its times
    bool by_times = false;
    FilesBbsSeen seen;  // what the file was compared with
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

void look_at_disk(EditorSession& session, const std::string& path, OnDisk& disk) {
    disk.bytes.clear();
    disk.seen = session.editor.files_bbs_seen;
    disk.by_times = false;
    if (unchanged_since_read(path, session.editor.files_bbs_seen, disk.identity)) {
        disk.change = {};
        disk.by_times = true;
        ++session.editor.files_bbs_compared_by_times;
        return;
    }
    const bool readable = host::read_whole_file(path, disk.bytes, disk.identity);
    disk.change = compare_with_seen(session.editor.files_bbs_seen, readable, disk.bytes);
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

// Writes `bytes`, hashed into `hash` as they go out.
bool write_hashed(host::AtomicFileWriter& out, std::string_view bytes, BytesHash& hash) {
    hash.add(bytes);
    for (std::size_t at = 0; at < bytes.size(); at += WRITE_BLOCK)
        if (!out.write(bytes.substr(at, WRITE_BLOCK))) return false;
    return true;
}

// Writes the listing as it goes on disk (lines ended by CR LF), made a block at a time in
// one buffer that is hashed into `hash` while it is still in the cache: the whole text is
// never held at once.
bool write_listing(host::AtomicFileWriter& out, Listing& lines, BytesHash& hash) {
    std::string block;
    block.reserve(WRITE_BLOCK + 4096);
    const int count = lines.count();
    for (int i = 0; i < count; ++i) {
        append_files_bbs_bytes(block, lines.line_at(i));
        if (block.size() >= WRITE_BLOCK) {
            if (!write_hashed(out, block, hash)) return false;
            block.clear();
        }
    }
    return write_hashed(out, block, hash);
}

// The same file (device and inode), whatever its size and time.
bool same_file(const host::FileIdentity& a, const host::FileIdentity& b) {
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

// Lines another program appended to the file that was read (`disk`) after that read, up to
// the moment the new FILES.BBS took its name: added to the new one, except entries the
// listing `saved` has. `written` is the hash of what the new file holds. The number of lines
// kept.
int keep_late_appends(EditorSession& session, const Area& area, const std::string& host_path,
                      const host::HeldFile& old, const OnDisk& disk, Listing& saved,
                      const BytesHash& written) {
    // A file compared by its times was not read: it held the bytes the load saw, and
    // anything after them came later.
    const std::size_t known = disk.by_times ? disk.seen.bytes : disk.bytes.size();
    std::string tail;
    if (!old.read_from(static_cast<long long>(known), tail) || tail.empty()) return 0;
    std::string now;
    FilesBbsSeen before;
    if (disk.by_times) {
        // Only then are the bytes before the tail read, to be compared with the load's.
        if (!old.read_from(0, now)) return 0;
        before = disk.seen;
    } else {
        now = disk.bytes + tail;
        before = seen_files_bbs(disk.bytes, disk.identity);
    }
    const FilesBbsChange change = compare_with_seen(before, true, now);
    if (change.kind != DiskChange::appended) return 0;
    int kept = 0;
    // The names are gathered only now: most saves find nothing appended.
    const std::string lines = kept_lines(change.added, saved_names(saved), kept);
    if (lines.empty()) return 0;
    host::AppendFile out;
    if (!out.open(area.files_bbs) || !out.append(lines) || !out.close()) {
        report_message(MSG_WRITE_ERROR, {area.files_bbs.c_str()});
        return 0;
    }
    BytesHash whole = written;
    whole.add(lines);
    remember_files_bbs(session, whole, host::identity_of(host_path));
    return kept;
}

// Asks whether another program's change to FILES.BBS is to be overwritten.
bool overwrite_asked() {
    const int prompt = run_state().prompt_row;
    const int answer =
        ask_text("FILES.BBS was changed by another program! Overwrite it? N", 'c', prompt, 60, 1);
    display().move_clear_eol(prompt, 0);
    return answer == 'Y';
}

// " Can't Open FILES.BBS" with the system's reason, ahead of the path so that a long path
// cannot push it off the row.
std::string cant_open_text() {
    return std::string(" Can't Open FILES.BBS (") + std::strerror(errno) + ")";
}

// The system's error text after `text`.
std::string with_error_text(const std::string& text) {
    return text + ": " + std::strerror(errno);
}

}  // namespace

int read_files_bbs(EditorSession& session, Area& area) {
    display().move_to(2, 2);
    screen_print("Reading line: ");
    session.editor.files_bbs_seen = FilesBbsSeen{};
    const host::DirectoryIndex dir = read_directory_index(area);
    const auto path = host::host_path(area.files_bbs);
    host::FileIdentity identity;
    // A remote caller never sees a listing that a link brings in from off the drive map.
    bool outside = false;
    if (path && !path->empty() && remote_caller() && !host::link_target_on_map(*path, outside)) {
        errno = EACCES;
        report_message(MSG_READ_ERROR, {area.files_bbs.c_str()});
        session.listing.clear();
        return 0;
    }
    errno = ENOENT;
    const long long read_at = wall_clock_ns();
    FilesBbsReader reader(session.listing, dir,
                          settings().has(OPT_TRIM) ? session.metrics.description_width : 0);
    if (path && !path->empty() &&
        host::read_file_blocks(*path, identity,
                               [&reader](std::string_view block) { reader.take(block); })) {
        reader.finish();
        session.editor.files_bbs_seen = seen_files_bbs(reader.hash(), identity);
        session.editor.files_bbs_seen.read_at_ns = read_at;
    } else if (identity.exists) {
        // A file that cannot be read to its end must never be saved over.
        report_message(MSG_READ_ERROR, {area.files_bbs.c_str()});
        session.listing.clear();
        return 0;
    } else if (!create_files_bbs(session, area)) {
        return 0;
    }
    show_orphan_search(session, dir);
    go_top(session);
    return 1;
}

host::DirectoryIndex read_directory_index(const Area& area) {
    host::DirectoryIndex index;
    // An unreadable directory leaves every entry missing; an area without one has no orphans
    // (an empty path would read the working directory).
    if (!area.directory.empty()) (void)index.read(area.directory, 0);
    return index;
}

void find_orphans(EditorSession& session, Area& area) {
    show_orphan_search(session, read_directory_index(area));
}

void find_orphans(EditorSession& session, const host::DirectoryIndex& dir) {
    show_orphan_search(session, dir);
}

int write_files_bbs(EditorSession& session, Area& area) {
    Listing& lines = session.listing;
    if (!lines.changed()) {
        lines.clear_changed();
        return 1;
    }
    const char* path = area.files_bbs.c_str();
    SavePlace place;
    if (!find_save_place(area, place)) {
        if (place.outside)
            error_line(" Not saved: FILES.BBS links off the drive map,", path, 0);
        else
            error_line(cant_open_text().c_str(), path, 0);
        return 0;
    }
    // The sysop's read-only mark (no write permission bit, DOS's read-only attribute) is
    // kept: the file is not replaced, whoever runs the program.
    if (host::is_read_only_file(place.path)) {
        error_line(" Not saved: FILES.BBS is read-only,", path, 0);
        return 0;
    }
    remove_leftovers(place);
    bool overwrite = false;  // the operator chose to overwrite another program's change
    for (int tries = 1;; ++tries) {
        OnDisk disk;
        look_at_disk(session, place.path, disk);
        // The file just read stays open: what the BBS appends to it until the new file has
        // taken its name is read from it afterwards and kept.
        host::HeldFile read_from;
        const bool held = disk.identity.exists && read_from.open(place.path) &&
                          same_file(read_from.identity(), disk.identity);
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
            error_line(cant_open_text().c_str(), path, 0);
            return 0;
        }
        BytesHash written_hash;
        if (!write_listing(out, lines, written_hash) || !write_hashed(out, added, written_hash) ||
            !out.finish()) {
            report_message(MSG_WRITE_ERROR, {path});
            return 0;
        }

        // The backup is a second name of the old file, which stays FILES.BBS until the new
        // one takes its place in one rename.
        std::string backup, rotated;
        bool replaced = false;
        if (!area.has(AREA_BACKUP_MADE) && area.has(AREA_FILES_BBS) && settings().has(OPT_BACKUP) &&
            disk.identity.exists) {
            if (!make_backup(area, place, backup, replaced)) {
                error_line(" Unable to make backup", with_error_text(backup).c_str(), 0);
                return 0;
            }
            area.flags |= AREA_BACKUP_MADE;
            if (replaced) rotated = backup;
        }

        // Another look, as late as can be: a change now starts the save again, unless the file
        // read only grew (the BBS appending), which the kept file gives afterwards.
        const host::FileIdentity late = host::identity_of(place.path);
        const bool only_grew =
            held && same_file(late, disk.identity) && late.size > disk.identity.size;
        if (late != disk.identity && !overwrite && !only_grew) {
            if (tries < SAVE_TRIES) continue;
            if (!overwrite_asked()) {
                error_line(" Not saved: FILES.BBS left as another program changed it,", path, 0);
                return 0;
            }
        }

        const bool committed = out.commit();
        if (out.replaced())
            remember_files_bbs(session, written_hash, host::identity_of(place.path));
        if (!committed) {
            report_message(MSG_WRITE_ERROR, {path});
            return 0;
        }
        if (held)
            kept +=
                keep_late_appends(session, area, place.path, read_from, disk, lines, written_hash);
        lines.clear_changed();
        if (!rotated.empty()) {
            const std::string note = " Every backup name taken: replaced the oldest,";
            log_line("tarn-kel:" + note + " " + rotated);
            error_line(note.c_str(), std::string(host::split_path(rotated).name).c_str(), 0);
        }
        if (kept > 0) {
            const std::string note = " Kept " + std::to_string(kept) +
                                     (kept == 1 ? " line" : " lines") + " another program added to";
            error_line(note.c_str(), path, 0);
        }
        return 1;
    }
}

}  // namespace tk
