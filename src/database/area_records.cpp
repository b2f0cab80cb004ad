#include "database/area_records.h"

#include <cerrno>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "areas/area.h"
#include "btree/cb_names.h"
#include "btree/cbtree.h"
#include "database/area_walk.h"
#include "database/chain_guard.h"
#include "database/files_database.h"
#include "database/install.h"
#include "database/stored_forms.h"
#include "database/write_rules.h"
#include "host/files/dir_search.h"
#include "host/files/directory_index.h"
#include "host/files/dos_case.h"
#include "host/files/folder_names.h"
#include "host/files/path_confine.h"
#include "host/files/paths.h"
#include "host/files/raw_file.h"
#include "host/files/text_file.h"
#include "runtime/program_end.h"
#include "term/diagnostics.h"
#include "term/display.h"
#include "text/message_numbers.h"

namespace tk::db {

namespace {

// The counter is redrawn after this many records (and at the end).
constexpr int COUNTER_STEP = 64;

[[noreturn]] void area_not_found(int area) {
    screen_print("area %d not found\n", area);
    end_run(EXIT_DATABASE_FATAL);
}

void strip_trailing(std::string& s, const char* chars) {
    // A text made up wholly of these characters gives npos and is emptied.
    std::size_t end = s.find_last_not_of(chars);
    s.erase(end == std::string::npos ? 0 : end + 1);
}

// Directories read once per load, by DOS path.
class Directories {
  public:
    const host::DirectoryIndex& get(const std::string& dir) {
        auto it = cache_.find(dir);
        if (it == cache_.end()) {
            it = cache_.emplace(dir, host::DirectoryIndex{}).first;
            // A folder that cannot be read is an empty index: its entries count as missing.
            (void)it->second.read(dir, 0);
        }
        return it->second;
    }

  private:
    std::map<std::string, host::DirectoryIndex> cache_;
};

struct Loader {
    const Area& area;
    std::vector<FileRecord>& out;
    LoadOptions options;
    Directories dirs;
    int counter = 0;
    bool damaged = false;  // a record could not be read whole (reported)

    void emit(FileRecord&& r) {
        if (options.take)
            options.take(std::move(r));
        else
            out.push_back(std::move(r));
    }

    // Reports a record that cannot be read; the run ends there unless the caller asked to
    // get the failure back.
    void bad_record(ReadResult result, long offset, const std::string& file,
                    const FileRecord& head) {
        if (options.stop_on_damage) stop_on_bad_record(result, offset, file, head);
        report_bad_record(result, offset, file, head);
        damaged = true;
    }

    void show_counter(bool force) {
        // Unforced calls draw at 64, 128 and so on; the forced call at the end of run() shows the
        // exact total.
        if (!options.show_counter || (!force && counter % COUNTER_STEP != 0)) return;
        if (display().move_to) display().move_to(2, 17);
        screen_print("%04d", counter);
    }

    // Empty when the record has no directory: an area whose directory was not found (its
    // path was released) has no folder to look in.
    std::string directory_of(const FileRecord& r) const {
        // A path without a drive is on the area's drive, as one the operator types.
        std::string dir = r.alternate_path.empty()
                              ? area.directory
                              : host::directory_on_base_drive(r.alternate_path, area.directory);
        strip_trailing(dir, " ");
        if (dir.empty()) return dir;
        if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
        return dir;
    }

    void checked(FileRecord r) {
        strip_trailing(r.name, " \t");
        const std::string dir = directory_of(r);
        const bool pattern = r.name.find_first_of("?*") != std::string::npos;
        const host::DirectoryIndex none;
        const host::DirectoryIndex& index = dir.empty() ? none
                                            : r.alternate_path.empty() && options.area_directory
                                                ? *options.area_directory
                                                : dirs.get(dir);
        if (host::is_plain_name(r.name) && pattern) {
            auto matches = index.matching(r.name);
            if (!matches.empty()) {
                r.flags = WILDCARD_ENTRY_FLAGS;
                r.size = 0, r.file_date = 0, r.file_time = 0;
                emit(FileRecord(r));
                for (const host::DirEntry* e : matches) {
                    FileRecord m = r;
                    m.name = e->name;
                    m.flags = WILDCARD_MATCH_FLAGS;
                    m.size = e->size, m.file_date = e->date, m.file_time = e->time;
                    emit(std::move(m));
                }
                return;
            }
        } else if (host::is_plain_name(r.name)) {
            if (const host::DirEntry* e = index.find(r.name)) {
                r.flags = REC_FILE;
                r.size = e->size, r.file_date = e->date, r.file_time = e->time;
                emit(std::move(r));
                return;
            }
        }
        r.flags = REC_FILE | REC_MISSING;
        r.size = 0, r.file_date = 0, r.file_time = 0;
        emit(std::move(r));
    }

    void take(FileRecord& r) {
        if (options.stored) {
            if (!r.has(REC_END)) emit(std::move(r));
            return;
        }
        if (r.has(REC_ORPHAN | REC_END)) return;
        ++counter;
        show_counter(false);
        if (r.has(REC_MATCH)) return;
        if (options.check_directory && r.has(REC_FILE | REC_WILDCARD))
            checked(std::move(r));
        else
            emit(std::move(r));
    }

    // `file` names the source in reports.
    void run(ByteSource& source, const std::string& file, long offset, bool new_files, bool links) {
        FilesDatabase& db = files_database();
        AreaWalk walk;
        walk.data = db.data_source.get();
        walk.data_file = db.path("dat");
        walk.link_limit = db.data_length;
        walk.row = [&](FileRecord& r) { take(r); };
        walk.chained = [&](FileRecord& r, long) {
            strip_trailing(r.name, " \t\r\n");
            emit(std::move(r));
        };
        walk.chain_now = [new_files] { return new_files; };
        if (auto failed = walk.walk(source, file, offset, area.number, links))
            return bad_record(failed->result, failed->offset, failed->file, failed->head);
        show_counter(true);
    }
};

// Writes a HOLD file whole through a temporary name; false when it could not be (reported).
bool write_hold_file(int area, const std::string& bytes) {
    const std::string path = hold_file_name(area);
    host::AtomicFileWriter out;
    if (!out.open(path, host::FileMode::binary)) {
        report_message(MSG_UNABLE_TO_OPEN_FILE, {path.c_str()});
        return false;
    }
    if (!out.write(bytes) || !out.commit()) {
        report_message(MSG_WRITE_ERROR, {path.c_str()});
        return false;
    }
    add_held_area(area);
    return true;
}

FileRecord record_for(const Area& destination, const FileRecord& line) {
    FileRecord r = line;
    // A file matched by a wildcard entry of its source area is an entry of its own in the
    // destination: a record marked as a match is never shown there.
    r.flags &= static_cast<std::uint16_t>(~(REC_TAGGED | REC_MATCH));
    r.area = static_cast<std::int16_t>(destination.number);
    r.privilege = destination.privilege;
    r.locks = destination.locks;
    // Links belong to the place a record is stored in; append_to_data_file sets a new one where it
    // is needed.
    r.link = 0;
    r.reserved.assign(RECORD_RESERVED_SIZE, '\0');
    // Without an alternate path, directory_of looks for the file in the destination's own
    // directory.
    r.alternate_path.clear();
    return r;
}

[[noreturn]] void append_failed(const char* what, long restore_length) {
    FilesDatabase& db = files_database();
    int error = errno;
    if (restore_length >= 0) {
        // The run ends with the failure either way; bytes that stay past the old end are
        // linked from nowhere, and the next re-index drops them.
        (void)host::raw_truncate(db.data, restore_length);
        (void)host::raw_sync(db.data);
    }
    errno = error;
    show_error_text(what);
    end_run(EXIT_DATABASE_FATAL);
}

// The record whose link the new one is hung on, and its offset.
long link_target(const AreaIndexRecord& ax, FileRecord& target) {
    FilesDatabase& db = files_database();
    long next = 0;
    // With a new-files record the target is that record itself, so each addition goes in directly
    // behind it and the newest comes first.
    if (ax.has(AX_HAS_NEW_FILES)) {
        const long at = static_cast<long>(ax.new_files);
        if (read_record(*db.data_source, at, target, next) != ReadResult::ok)
            append_failed("read insert_rec failed", -1);
        return at;
    }
    // Otherwise the chain is walked from the area's first record to its last link, so additions
    // keep the order in which they were made.
    long at = static_cast<long>(ax.first);
    ChainGuard guard(db.data_length);
    for (;;) {
        if (!guard.fresh(at) || read_record(*db.data_source, at, target, next) != ReadResult::ok)
            append_failed("get_last_link() failed", -1);
        if (target.link == 0 || static_cast<long>(target.link) >= db.data_length) return at;
        at = static_cast<long>(target.link);
    }
}

// Whether the area's first-record offset leads to a record of the area itself.
bool has_own_record(const AreaIndexRecord& ax, int area) {
    FileRecord r;
    long next = 0;
    return read_record(*files_database().data_source, static_cast<long>(ax.first), r, next) ==
               ReadResult::ok &&
           r.area == static_cast<std::int16_t>(area);
}

// False when the record could not be added and nothing was written (reported).
bool append_to_data_file(const Area& destination, FileRecord r) {
    FilesDatabase& db = files_database();
    if (db.data < 0) {
        screen_print("data file not open\n");
        end_run(EXIT_DATABASE_FATAL);
    }
    // The end as it is now: the BBS may have appended since the last look.
    if (refresh_data_length() < 0) append_failed("seek end failed", -1);
    const long end = db.data_length;
    const AreaIndexRecord* ax = db.area_index.find(static_cast<std::int16_t>(destination.number));
    if (!ax) area_not_found(static_cast<std::int16_t>(destination.number));
    FileRecord target;
    const long target_at = link_target(*ax, target);
    r.link = target.link != 0 && static_cast<long>(target.link) < end ? target.link : 0;
    if (ax->has(AX_HAS_PRIVILEGE_MARK) && !ax->has(AX_HAS_NEW_FILES) &&
        r.privilege < MARKED_PRIVILEGE)
        r.privilege = MARKED_PRIVILEGE;
    const std::string bytes = prepare_record(r, end, nullptr);
    // From here until its entry is on disk the name index may lag behind or be torn: the
    // mark makes the next start build it again from the data file.
    const bool indexed = r.has(REC_FILE) && db.names && !r.name.empty();
    if (indexed && !mark_name_index_changing(true)) {
        // Changed in place without the mark, a torn index would be trusted by the next start.
        report_message(MSG_UNABLE_TO_CREATE_FILE, {name_index_mark_path().c_str()});
        return false;
    }
    // The new record goes to disk first; only then does a link point at it.
    if (host::raw_pwrite(db.data, bytes.data(), bytes.size(), end) !=
            static_cast<long>(bytes.size()) ||
        !host::raw_sync(db.data))
        append_failed("write afile", end);
    char link[4];
    const std::uint32_t value = static_cast<std::uint32_t>(end);
    for (int i = 0; i < 4; ++i)
        link[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    if (host::raw_pwrite(db.data, link, 4, target_at + 40) != 4 || !host::raw_sync(db.data))
        append_failed("update afile", end);
    db.data_length = end + static_cast<long>(bytes.size());
    db.data_source->set_length(db.data_length);
    if (indexed) {
        std::string key = r.name.substr(0, RECORD_NAME_MAX);
        // The name index mirrors the data file and is made again at the next re-index: a
        // failure here is reported and the record stays added.
        if (!cbinsert(db.names, key.data(), static_cast<std::int16_t>(key.size()),
                      static_cast<std::int32_t>(end), 1)
                 .ok() ||
            !cbflush(db.names).ok())
            cb_print_failure();
        else if (sync_file(db.path("ndx")))
            // The entry is on disk; a mark that stays only makes the next start rebuild.
            (void)mark_name_index_changing(false);
    }
    return true;
}

}  // namespace

bool load_records_from(const Area& area, ByteSource& source, long offset, bool new_files,
                       bool links, std::vector<FileRecord>& out, LoadOptions options) {
    Loader loader{area, out, options, {}, 0};
    loader.run(source,
               links ? files_database().path("dat")
                     : hold_file_name(static_cast<std::int16_t>(area.number)),
               offset, new_files, links);
    return !loader.damaged;
}

LoadResult load_area_records(const Area& area, std::vector<FileRecord>& out, LoadOptions options) {
    FilesDatabase& db = files_database();
    const int number = static_cast<std::int16_t>(area.number);
    const AreaIndexRecord* ax = db.area_index.find(number);
    if (!ax) area_not_found(number);
    Loader loader{area, out, options, {}, 0};
    if (is_held(number)) {
        const std::string path = hold_file_name(number);
        int handle = host::raw_open(path.c_str(), host::RAW_READ);
        if (handle < 0) {
            report_message(MSG_UNABLE_TO_OPEN_FILE, {path.c_str()});
            return LoadResult::hold_file_unreadable;
        }
        if (options.show_counter) {
            if (display().move_to) display().move_to(2, 2);
            screen_print("Reading line: ");
        }
        FileSource source(handle);
        loader.run(source, path, 0, false, false);
        // A HOLD file only read from: its close tells nothing more.
        (void)host::raw_close(handle);
        return loader.damaged ? LoadResult::damaged : LoadResult::loaded;
    }
    if (options.show_counter) {
        if (display().move_to) display().move_to(2, 2);
        screen_print("Reading line: ");
    }
    // Records the BBS appended since the last look are part of the area now.
    refresh_data_length();
    if (!options.stored) db.loaded_at[static_cast<std::uint16_t>(number)] = db.data_length;
    if (offset_in_data_file(number, ax->first))
        loader.run(*db.data_source, db.path("dat"), static_cast<long>(ax->first),
                   ax->has(AX_HAS_NEW_FILES), true);
    return loader.damaged ? LoadResult::damaged : LoadResult::loaded;
}

bool save_area_records(const Area& area, const std::vector<FileRecord>& records) {
    const int number = static_cast<std::int16_t>(area.number);
    std::string bytes;
    long position = 0;
    for (const FileRecord& line : records) {
        FileRecord r = line;
        r.flags &= static_cast<std::uint16_t>(~REC_TAGGED);
        r.link = 0;
        r.reserved.assign(RECORD_RESERVED_SIZE, '\0');
        std::string one = prepare_record(r, position, nullptr);
        position += static_cast<long>(one.size());
        bytes += one;
    }
    return write_hold_file(number, bytes);
}

bool add_record_to_area(const Area& destination, const FileRecord& line) {
    FilesDatabase& db = files_database();
    const int number = static_cast<std::int16_t>(destination.number);
    FileRecord r = record_for(destination, line);
    if (is_held(number)) {
        // The HOLD file is written again whole: only over a HOLD file read whole and whose
        // every record reads back.
        const std::string path = hold_file_name(number);
        std::string bytes;
        host::FileIdentity identity;
        const std::optional<std::string> host = host::host_path(path);
        if (!host) errno = ENOENT;
        if (!host || !host::read_whole_file(*host, bytes, identity)) {
            show_error_text((std::string("unable to read file ") + path).c_str());
            return false;
        }
        MemorySource source(bytes);
        std::vector<FileRecord> check;
        Loader loader{destination,
                      check,
                      {.check_directory = false, .show_counter = false, .stop_on_damage = false},
                      {},
                      0};
        loader.run(source, path, 0, false, false);
        if (loader.damaged) return false;
        bytes += prepare_record(r, static_cast<long>(bytes.size()), nullptr);
        return write_hold_file(number, bytes);
    }
    const AreaIndexRecord* ax = db.area_index.find(number);
    if (!ax) area_not_found(number);
    if (!has_own_record(*ax, number)) {
        // Hanging the record on another area's chain would lose it at the next re-index:
        // the area becomes held instead, with what it had and the new record.
        std::vector<FileRecord> records;
        if (load_area_records(
                destination, records,
                {.check_directory = false, .show_counter = false, .stop_on_damage = false}) !=
            LoadResult::loaded)
            return false;
        records.push_back(r);
        return save_area_records(destination, records);
    }
    return append_to_data_file(destination, r);
}

PathChange change_record_path(const Area& area, const std::string& name,
                              const std::string& old_path, const std::string& new_path) {
    std::vector<FileRecord> records;
    const LoadResult loaded = load_area_records(
        area, records, {.show_counter = false, .stop_on_damage = false, .stored = true});
    if (loaded != LoadResult::loaded) return PathChange::not_written;
    for (FileRecord& r : records) {
        std::string stored_name = r.name;
        strip_trailing(stored_name, " \t");
        if (!r.has(REC_FILE) || r.has(REC_MATCH) || !host::equal_ignore_case(stored_name, name) ||
            !host::equal_ignore_case(r.alternate_path, old_path))
            continue;
        r.alternate_path = new_path;
        return save_area_records(area, records) ? PathChange::written : PathChange::not_written;
    }
    return PathChange::no_such_record;
}

}  // namespace tk::db
