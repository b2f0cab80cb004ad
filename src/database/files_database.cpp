#include "database/files_database.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "btree/cb_names.h"
#include "btree/cbtree.h"
#include "database/chain_guard.h"
#include "database/install.h"
#include "database/reindex.h"
#include "host/files/dir_search.h"
#include "host/files/file_io.h"
#include "host/files/file_replace.h"
#include "host/files/folder_lock.h"
#include "host/files/folder_names.h"
#include "host/files/paths.h"
#include "host/files/raw_file.h"
#include "host/files/text_file.h"
#include "runtime/exit_hooks.h"
#include "runtime/program_end.h"
#include "runtime/run_state.h"
#include "term/diagnostics.h"
#include "term/display.h"
#include "text/message_numbers.h"

namespace tk::db {

namespace {

constexpr int MSG_UNABLE_TO_CREATE_FILE = 0x1421;
constexpr int MSG_AREAS_CHANGED = 0x1447;

// One writer per database: the folder stays locked from here to the end of the run, past the
// re-index. A second run waits for it, then gives up (false) before it has touched anything.
bool take_database_lock(const FilesDatabase& db) {
    const std::string dir = db.directory.empty() ? std::string(".") : db.directory;
    const host::FolderLock got = host::lock_folder(dir, host::folder_lock_wait_ms(), [&] {
        message_line(
            ("waiting for another run using the files database in " + db.directory).c_str());
    });
    if (got != host::FolderLock::busy) return true;
    message_line(("files database in " + db.directory + " still in use: nothing changed").c_str());
    return false;
}

// The files themselves record which areas are held, so the set is filled from their names. The
// pattern also matches other names, which hold_file_area refuses with -1.
void take_up_hold_files(FilesDatabase& db) {
    for (const host::DirEntry& e : host::find_files(db.directory + "fa*.tmp", 0)) {
        int area = hold_file_area(e.name);
        if (area >= 0) db.held.insert(static_cast<std::uint16_t>(area));
    }
}

}  // namespace

std::string FilesDatabase::path(std::string_view extension) const {
    return directory + "filesbbs." + std::string(extension);
}

FilesDatabase& files_database() {
    static FilesDatabase db;
    return db;
}

void reset_files_database() {
    FilesDatabase& db = files_database();
    // A handle held for reading and inserting, flushed after every change that counted.
    if (db.names) (void)cbclose(db.names);
    // Every write to the data file was synced when made.
    if (db.data >= 0) (void)host::raw_close(db.data);
    if (db.in_use) host::unlock_folder(db.directory.empty() ? std::string(".") : db.directory);
    db = FilesDatabase{};
}

std::string bbs_directory() {
    std::string root = run_state().bbs_root;
    // An empty root stays empty, so the database names are then relative to the current directory
    // instead of starting at the root of the drive.
    if (!root.empty() && root.back() != '\\' && root.back() != '/') root += '\\';
    return root;
}

// The mask keeps the number within five digits: area 7 gives FA00007.TMP and area -1 gives
// FA65535.TMP.
std::string hold_file_name(int area) {
    char name[24];
    std::snprintf(name, sizeof name, "FA%05u.TMP", static_cast<unsigned>(area) & 0xFFFF);
    return files_database().directory + name;
}

bool is_held(int area) {
    return files_database().held.count(static_cast<std::uint16_t>(area)) != 0;
}

void add_held_area(int area) {
    files_database().held.insert(static_cast<std::uint16_t>(area));
}

// The reverse of hold_file_name, in either letter case; -1 when the name is not a hold file's.
// Seven characters are the least possible: FA, one digit and .TMP.
int hold_file_area(std::string_view name) {
    if (name.size() < 7 || (name[0] | 0x20) != 'f' || (name[1] | 0x20) != 'a') return -1;
    std::size_t i = 2;
    unsigned long n = 0;
    // Stopping once n passes 65535 keeps a long run of digits from overflowing it; FA70000.TMP
    // ends with n at 70000 and is refused.
    while (i < name.size() && name[i] >= '0' && name[i] <= '9' && n <= 0xFFFF)
        n = n * 10 + static_cast<unsigned long>(name[i++] - '0');
    if (i == 2 || n > 0xFFFF) return -1;
    std::string_view rest = name.substr(i);
    if (rest.size() != 4 || rest[0] != '.' || (rest[1] | 0x20) != 't' || (rest[2] | 0x20) != 'm' ||
        (rest[3] | 0x20) != 'p')
        return -1;
    return static_cast<int>(n);
}

void report_bad_record(ReadResult result, long offset, const std::string& file,
                       const FileRecord& head) {
    const int error = errno;
    std::string text = "data file read error at " + std::to_string(offset) + " in " + file;
    if (result == ReadResult::bad_texts) {
        // The name is data from the file: nothing in it may steer the screen.
        std::string name = head.name.empty() ? std::string("(comment)") : head.name;
        for (char& c : name)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        text += " (record " + name + " of area " + std::to_string(head.area) + ")";
    }
    switch (result) {
        case ReadResult::short_head:
            text += ": the record is cut short by the end of the file";
            break;
        case ReadResult::bad_texts:
            text += ": its text lengths run past the end of the file";
            break;
        default:
            text += std::string(": ") + std::strerror(error);
            break;
    }
    message_line(text.c_str());
}

void stop_on_bad_record(ReadResult result, long offset, const std::string& file,
                        const FileRecord& head) {
    report_bad_record(result, offset, file, head);
    end_run(EXIT_DATABASE_FATAL);
}

long refresh_data_length() {
    FilesDatabase& db = files_database();
    if (db.data < 0) return -1;
    const long length = host::raw_length(db.data);
    if (length < 0) return -1;
    if (length != db.data_length) {
        db.data_length = length;
        db.data_source->set_length(length);
    }
    return length;
}

// With a data file of 1000 bytes, 999 is accepted, 1000 is refused silently and 1001 is refused
// with a message.
bool offset_in_data_file(int area, std::uint32_t offset) {
    if (static_cast<long>(offset) < files_database().data_length) return true;
    if (static_cast<long>(offset) == files_database().data_length) return false;  // nothing there
    char text[96];
    std::snprintf(text, sizeof text,
                  "area %d: its index entry points past the end of the data file\n", area);
    message_line(text);
    return false;
}

OpenError open_files_database() {
    FilesDatabase& db = files_database();
    if (db.in_use) return OpenError::none;  // opened once per run
    db.directory = bbs_directory();
    if (host::find_files(db.directory + "filesbbs.*", 0).empty()) return OpenError::no_database;
    if (!take_database_lock(db)) return OpenError::in_use;
    db.in_use = true;
    if (!cbinit(0, 0).ok()) {
        cb_print_failure();
        return OpenError::engine;
    }
    exit_hooks().reindex_held_areas = [] { reindex_at_exit(); };
    recover_interrupted_install();
    take_up_hold_files(db);
    // What killed runs left here: HOLD saves, re-index markers, lists, copies.
    if (const auto folder = host::host_path(db.directory.empty() ? "." : db.directory))
        host::remove_leftovers_in(*folder);

    const std::string data_path = db.path("dat");
    db.data = host::raw_open(data_path.c_str(), host::RAW_READ_WRITE);
    if (db.data < 0) {
        report_message(MSG_UNABLE_TO_OPEN_FILE, {data_path.c_str()});
        return OpenError::unusable;
    }
    db.data_source = std::make_unique<FileSource>(db.data);
    db.data_length = db.opened_length = db.data_source->length();

    const std::string index_path = db.path("ndx");
    const bool torn = host::dos_exists(db.directory + INDEX_CHANGING_MARKER_NAME);
    db.names = torn ? nullptr : cbopen(index_path.c_str(), cb_default_compare);
    if (!db.names) {
        // The name index only mirrors the data file: make it again rather than refuse to run.
        screen_print("name index %s %s; rebuilding it from the data file\n", index_path.c_str(),
                     torn ? "may be damaged" : "cannot be opened");
        if (!rebuild_name_index()) {
            report_message(MSG_UNABLE_TO_OPEN_FILE, {index_path.c_str()});
            cb_print_failure();
            return OpenError::unusable;
        }
    }
    return OpenError::none;
}

OpenError open_files_database_read_only() {
    FilesDatabase& db = files_database();
    if (db.data >= 0) return OpenError::none;
    db.directory = bbs_directory();
    if (host::find_files(db.directory + "filesbbs.*", 0).empty()) return OpenError::no_database;
    take_up_hold_files(db);
    const std::string data_path = db.path("dat");
    db.data = host::raw_open(data_path.c_str(), host::RAW_READ);
    if (db.data < 0) {
        report_message(MSG_UNABLE_TO_OPEN_FILE, {data_path.c_str()});
        return OpenError::unusable;
    }
    db.data_source = std::make_unique<FileSource>(db.data);
    db.data_length = db.opened_length = db.data_source->length();
    return OpenError::none;
}

std::size_t load_area_index() {
    FilesDatabase& db = files_database();
    if (db.area_index.loaded()) return db.area_index.size();
    const std::string path = db.path("adx");
    if (!host::dos_exists(path)) {
        report_message(MSG_UNABLE_TO_LOCATE_FILE, {path.c_str()});
        return 0;
    }
    int handle = host::raw_open(path.c_str(), host::RAW_READ);
    if (handle < 0) {
        report_message(MSG_UNABLE_TO_OPEN_FILE, {path.c_str()});
        return 0;
    }
    long length = host::raw_length(handle);
    std::string bytes(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    long n = bytes.empty() ? 0 : host::raw_pread(handle, bytes.data(), bytes.size(), 0);
    // Only read from: its close tells nothing more.
    (void)host::raw_close(handle);
    // A read that fails or comes up short (the file shrank under it) is a read error.
    if (n <= 0 || n != length) {
        report_message(MSG_READ_ERROR, {path.c_str()});
        return 0;
    }
    bytes.resize(static_cast<std::size_t>(n));
    db.area_index.load_bytes(bytes);
    return db.area_index.size();
}

bool check_area_index_count(int sysfile_areas) {
    std::size_t n = load_area_index();
    if (n == 0) return false;
    if (n != static_cast<std::size_t>(sysfile_areas)) {
        report_message(MSG_AREAS_CHANGED);
        return false;
    }
    return true;
}

bool rebuild_name_index() {
    FilesDatabase& db = files_database();
    const std::string temp = db.directory + REBUILT_INDEX_FILE_NAME;
    // A leftover of an earlier run, usually not there; cbcreate empties one it could not remove.
    (void)host::dos_delete(temp);
    TreeHandle* tree = cbcreate(temp.c_str(), cb_default_compare, 512);
    if (!tree) {
        report_message(MSG_UNABLE_TO_CREATE_FILE, {temp.c_str()});
        return false;
    }
    // Every file entry an area reaches (its block and its chain): the records the BBS finds
    // by name. A record appended but never linked in is not one of them.
    int failed = 0;
    auto enter = [&](const FileRecord& r, long offset) {
        if (!r.has(REC_FILE) || r.has(REC_END | REC_WILDCARD) || r.name.empty()) return;
        if (!cbinsert(tree, r.name.data(), static_cast<std::int16_t>(r.name.size()),
                      static_cast<std::int32_t>(offset), 1)
                 .ok())
            failed = 1;
    };
    FileRecord r;
    long next = 0;
    if (load_area_index() == 0) {
        // Nothing is put in place: the half-made index and its temporary file go.
        (void)cbclose(tree);
        (void)host::dos_delete(temp);
        return false;
    }
    std::unordered_set<long> seen;
    // An index built over records that cannot be read would lack them for good.
    auto readable = [&](long offset) {
        const ReadResult res = read_record(*db.data_source, offset, r, next);
        if (res != ReadResult::ok && res != ReadResult::end) {
            report_bad_record(res, offset, db.path("dat"), r);
            failed = 1;
        }
        return res == ReadResult::ok;
    };
    for (const AreaIndexRecord& ax : db.area_index.records()) {
        long offset = static_cast<long>(ax.first);
        long pending = 0;
        while (!failed && readable(offset) && r.area == ax.area && seen.insert(offset).second) {
            if (pending == 0 && r.link != 0 && static_cast<long>(r.link) < db.data_length)
                pending = static_cast<long>(r.link);
            enter(r, offset);
            offset = next;
        }
        ChainGuard guard(db.data_length);
        while (!failed && pending != 0 && guard.fresh(pending) && readable(pending)) {
            if (seen.insert(pending).second) enter(r, pending);
            pending = r.link != 0 && static_cast<long>(r.link) < db.data_length ? r.link : 0;
        }
    }
    if (!cbclose(tree).ok() || failed) {
        // A temporary file left behind is removed at the next start.
        (void)host::dos_delete(temp);
        return false;
    }
    if (!sync_file(temp) || !host::dos_replace(temp, db.path("ndx"))) {
        (void)host::dos_delete(temp);
        return false;
    }
    db.names = cbopen(db.path("ndx").c_str(), cb_default_compare);
    if (!db.names) return false;
    // The index in place is the new, whole one; a mark that stays only makes the next start
    // build it once more.
    (void)mark_name_index_changing(false);
    return true;
}

std::string name_index_mark_path() {
    return files_database().directory + INDEX_CHANGING_MARKER_NAME;
}

bool mark_name_index_changing(bool changing) {
    const std::string mark = name_index_mark_path();
    if (!changing) return host::dos_delete(mark) || errno == ENOENT;
    host::AtomicFileWriter out;
    if (!out.open(mark, host::FileMode::binary)) return false;
    out.write("name index being changed\n");  // a failed write fails the commit
    return out.commit();
}

}  // namespace tk::db
