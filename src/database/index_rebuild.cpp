// Rebuilding the name index of a database no run is using, from its data file alone: the
// data file and area index are read through descriptors of their own, the new index is
// written completely under its "$" name and only then put in place by the crash-safe
// install, which keeps the old one as "onx".
#include <cstring>

#include "btree/cb_names.h"
#include "btree/cbtree.h"
#include "database/area_index.h"
#include "database/database_check.h"
#include "database/database_walk.h"
#include "database/file_record.h"
#include "database/files_database.h"
#include "database/install.h"
#include "host/files/file_io.h"
#include "host/files/folder_lock.h"
#include "host/files/paths.h"
#include "host/files/raw_file.h"
#include "runtime/program_end.h"
#include "term/diagnostics.h"

namespace tk::db {

namespace {

// Buffers the engine gets while the index is built (returned afterwards).
constexpr int EXTRA_INDEX_BUFFERS = 59;
// How often the index is built again because the data file grew meanwhile.
constexpr int REBUILD_TRIES = 3;

enum class Built { ok, failed, data_grew };

// Writes the index of the data file in `directory` to "filesbbs.nd$" and flushes it.
Built write_index(const std::string& directory, std::string& error) {
    const std::string data_path = directory + "filesbbs.dat";
    const int data_fd = host::raw_open(data_path.c_str(), host::RAW_READ);
    if (data_fd < 0) {
        error = "cannot open " + data_path + ": " + std::strerror(errno);
        return Built::failed;
    }
    struct Closer {
        int fd;
        ~Closer() { (void)host::raw_close(fd); }  // read only: nothing to lose
    } closer{data_fd};
    FileSource data(data_fd);
    const long length = data.length();
    const std::string areas_path = directory + "filesbbs.adx";
    const auto area_bytes = length < 0 ? std::nullopt : host::read_file(areas_path, WHOLE_FILE);
    if (!area_bytes) {
        error = "cannot read " + (length < 0 ? data_path : areas_path);
        return Built::failed;
    }
    AreaIndexTable areas;
    areas.load_bytes(*area_bytes);

    const std::string names_path = directory + "filesbbs.nd$";
    (void)host::dos_delete(names_path);  // usually not there; cbcreate empties one it keeps
    TreeHandle* tree = cbcreate(names_path.c_str(), cb_default_compare, 512);
    if (!tree) {
        const CbStatus st = cb_status();
        error = "cannot create " + names_path + ": " +
                cb_failure_report(st.context, st.function, st.error);
        return Built::failed;
    }
    const int extra = cbaddbufs(EXTRA_INDEX_BUFFERS);
    bool failed = false;
    long entered = 0;
    DataWalk walk(data, length);
    walk.problem = [&](const WalkProblem& p) {
        // An index built over records that cannot be read would lack them for good.
        if (std::strcmp(p.kind, "record-unreadable") == 0 && error.empty())
            error = data_path + " at " + std::to_string(p.offset) + ": " + p.details;
    };
    walk.record = [&](const FileRecord& r, long at, bool indexed) {
        if (!indexed || failed) return;
        const std::string key = index_key(r);
        if (!cbinsert(tree, key.data(), static_cast<std::int16_t>(key.size()),
                      static_cast<std::int32_t>(at), 1)
                 .ok() ||
            (++entered % 100 == 0 && !cbflush(tree).ok())) {
            const CbStatus st = cb_status();
            error = "cannot write " + names_path + ": " +
                    cb_failure_report(st.context, st.function, st.error);
            failed = true;
        }
    };
    ReachedRecords reached;
    const auto& records = areas.records();
    for (std::size_t i = 0; i < records.size() && !failed; ++i) {
        if (i > 0 && records[i].area == records[i - 1].area) continue;  // never used
        if (!walk.walk_area(records[i], reached)) failed = true;
    }
    if (!cbclose(tree).ok() && !failed) {
        const CbStatus st = cb_status();
        error = "cannot write " + names_path + ": " +
                cb_failure_report(st.context, st.function, st.error);
        failed = true;
    }
    if (extra) cbrmbufs(extra);
    if (!failed && !sync_file(names_path)) {
        error = "cannot write " + names_path + ": " + std::strerror(errno);
        failed = true;
    }
    if (failed) return Built::failed;
    // Records the BBS appended meanwhile would be missing from the index.
    return host::raw_length(data_fd) == length ? Built::ok : Built::data_grew;
}

}  // namespace

bool rebuild_index_offline(const std::string& given, std::string& error) {
    error.clear();
    const std::string directory = with_separator(given);
    FilesDatabase& db = files_database();
    const bool run_holds_it = db.in_use && db.directory == directory;
    const std::string lock_dir = directory.empty() ? std::string(".") : directory;
    bool took_lock = false;
    if (!run_holds_it) {
        const host::FolderLock got = host::lock_folder(lock_dir, host::folder_lock_wait_ms(), [&] {
            message_line(
                ("waiting for another run using the files database in " + directory).c_str());
        });
        if (got == host::FolderLock::busy) {
            error = "the files database in " + directory +
                    " is in use by another run: the name index was not rebuilt";
            return false;
        }
        took_lock = got == host::FolderLock::taken;
    }
    struct Release {
        bool lock;
        bool engine = false;
        std::string dir;
        FilesDatabase* db = nullptr;
        std::string saved_directory;
        ~Release() {
            if (db) db->directory = saved_directory;
            if (engine) (void)cbexit();  // the index is closed and flushed by then
            if (lock) host::unlock_folder(dir);
        }
    } release{took_lock, false, lock_dir, nullptr, {}};

    // The new set of an unfinished re-index would be installed along with the index.
    for (const std::string& name : {std::string(INSTALL_MARKER_NAME), std::string("filesbbs.da$"),
                                    std::string("filesbbs.ad$")})
        if (host::dos_exists(directory + name)) {
            error = "an earlier run's update of the files database in " + directory +
                    " is unfinished (" + name + "): a run of tarn-kel finishes or discards it";
            return false;
        }
    if (cbbufsize() == 0) {
        if (!cbinit(0, 0).ok()) {
            const CbStatus st = cb_status();
            error = cb_failure_report(st.context, st.function, st.error);
            return false;
        }
        release.engine = true;
    }

    Built built = Built::failed;
    for (int attempt = 0; attempt < REBUILD_TRIES; ++attempt) {
        built = write_index(directory, error);
        if (built != Built::data_grew) break;
        (void)host::dos_delete(directory + "filesbbs.nd$");  // written again next time round
    }
    if (built != Built::ok) {
        (void)host::dos_delete(directory + "filesbbs.nd$");  // a leftover the next start removes
        if (built == Built::data_grew)
            error = "the data file in " + directory +
                    " is still being added to: the name index was not rebuilt";
        return false;
    }

    // The install works in the database's directory and reopens nothing; a run that has the
    // index open gets the new one after it.
    if (!run_holds_it) {
        release.db = &db;
        release.saved_directory = db.directory;
        db.directory = directory;
    } else if (db.names) {
        (void)cbclose(db.names);  // the rebuilt index replaces it
        db.names = nullptr;
    }
    try {
        install_new_set({});
    } catch (const ProgramEnd&) {
        error = "the rebuilt name index could not be put in place in " + directory +
                ": the next run finishes it";
        return false;
    }
    (void)mark_name_index_changing(
        false);  // the index in place is whole; a mark left costs a rebuild
    if (run_holds_it) {
        db.names = cbopen(db.path("ndx").c_str(), cb_default_compare);
        if (!db.names) {
            error = "the rebuilt name index in " + directory + " cannot be opened";
            return false;
        }
    }
    return true;
}

}  // namespace tk::db
