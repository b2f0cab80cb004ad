#include "database/reindex.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "areas/area.h"
#include "areas/sysfile.h"
#include "btree/cb_names.h"
#include "btree/cbtree.h"
#include "database/area_walk.h"
#include "database/files_database.h"
#include "database/install.h"
#include "database/stored_forms.h"
#include "database/write_rules.h"
#include "host/files/paths.h"
#include "host/files/raw_file.h"
#include "runtime/program_end.h"
#include "term/diagnostics.h"
#include "term/display.h"
#include "text/message_numbers.h"

namespace tk::db {

namespace {

constexpr int MSG_UNABLE_TO_CREATE_FILE = 0x1421;
constexpr std::size_t FLUSH_AT = 256 * 1024;
// Buffers the engine gets for the new index while it is built (returned afterwards).
constexpr int EXTRA_INDEX_BUFFERS = 59;

// Ends a re-index that cannot be completed: the new set's files go, the old set and every
// HOLD file stay as they are, and the run ends with exit code -1 (which does not re-index).
[[noreturn]] void abandon_new_set() {
    const FilesDatabase& db = files_database();
    // A "$" file that cannot be removed never counts without the install marker, and the
    // next start removes it.
    for (const char* extension : {"da$", "ad$", "nd$"})
        (void)host::dos_delete(db.path(extension));
    end_run(EXIT_DATABASE_FATAL);
}

// A new file written front to back through a buffer.
class NewFile {
  public:
    NewFile(int handle, const char* failure) : handle_(handle), failure_(failure) {}
    long position() const { return written_ + static_cast<long>(buffer_.size()); }
    void append(const std::string& bytes) {
        buffer_ += bytes;
        if (buffer_.size() >= FLUSH_AT) flush();
    }
    void flush() {
        if (buffer_.empty()) return;
        if (host::raw_write(handle_, buffer_.data(), buffer_.size()) !=
            static_cast<long>(buffer_.size())) {
            show_error_text(failure_);
            abandon_new_set();
        }
        written_ += static_cast<long>(buffer_.size());
        buffer_.clear();
    }
    // Written and on disk.
    void finish() {
        flush();
        if (!host::raw_sync(handle_)) {
            show_error_text(failure_);
            abandon_new_set();
        }
    }

  private:
    int handle_;
    const char* failure_;
    std::string buffer_;
    long written_ = 0;
};

struct Reindex {
    FilesDatabase& db;
    NewFile& data;
    IndexBuild build;
    long old_length = 0;

    // A record that cannot be read whole: nothing is installed over it.
    [[noreturn]] void damaged(ReadResult res, long offset, const std::string& file,
                              const FileRecord& head) {
        report_bad_record(res, offset, file, head);
        abandon_new_set();
    }

    void write(FileRecord& r) {
        r.link = 0;
        const long at = data.position();
        data.append(prepare_record(r, at, &build));
        // An index that lacks an entry would be installed for good: the re-index stops.
        if (!index_written_record(r, at, build.names)) abandon_new_set();
    }

    // The walk of the old data file, its links bounded by the file's length at the start.
    AreaWalk walk_of_old_file() {
        AreaWalk walk;
        walk.data = db.data_source.get();
        walk.data_file = db.path("dat");
        walk.link_limit = old_length;
        walk.row = [](FileRecord&) {};
        walk.chained = [this](FileRecord& r, long) { write(r); };
        walk.chain_now = [] { return false; };
        return walk;
    }
    void stop_on(const std::optional<WalkFailure>& failed) {
        if (failed) damaged(failed->result, failed->offset, failed->file, failed->head);
    }

    // A held area's records in the data file from `since` on, reached from its block the way
    // loading reaches its chain: the ones appended after the HOLD file was made from it.
    void copy_appended(int area, long since) {
        const AreaIndexRecord* ax = db.area_index.find(area);
        if (!ax || static_cast<long>(ax->first) >= old_length) return;
        AreaWalk walk = walk_of_old_file();
        walk.chained = [&](FileRecord& r, long at) {
            if (at < since) return;
            r.area = static_cast<std::int16_t>(area);
            write(r);
        };
        stop_on(
            walk.walk(*db.data_source, db.path("dat"), static_cast<long>(ax->first), area, true));
    }

    // `file` names the source in reports.
    void copy_records(ByteSource& source, const std::string& file, long offset, int area,
                      bool follow_links) {
        AreaWalk walk = walk_of_old_file();
        walk.row = [this](FileRecord& r) {
            if (!r.has(REC_ORPHAN | REC_END)) write(r);
        };
        // Below the area's new-files record once it has been written.
        walk.chain_now = [this] { return build.built.has(AX_HAS_NEW_FILES); };
        stop_on(walk.walk(source, file, offset, area, follow_links));
    }
};

[[noreturn]] void cannot_create(const std::string& path) {
    report_message(MSG_UNABLE_TO_CREATE_FILE, {path.c_str()});
    abandon_new_set();
}

int create_new(const std::string& path) {
    int handle = host::raw_create(path.c_str());
    if (handle < 0) cannot_create(path);
    return handle;
}

}  // namespace

void reindex_at_exit() {
    FilesDatabase& db = files_database();
    if (!db.in_use || db.held.empty()) return;
    reindex();
}

namespace {

// Writes the complete new set under its "$" names, from the data file as long as it is now;
// the HOLD files it took up.
std::vector<std::string> write_new_set(FilesDatabase& db) {
    const std::string data_path = db.path("da$");
    const std::string index_path = db.path("ad$");
    const std::string names_path = db.path("nd$");
    const int data_handle = create_new(data_path);
    const int index_handle = create_new(index_path);
    // A leftover of an earlier run, usually not there; cbcreate empties one it could not remove.
    (void)host::dos_delete(names_path);
    TreeHandle* names = cbcreate(names_path.c_str(), cb_default_compare, 512);
    if (!names) {
        report_message(MSG_UNABLE_TO_CREATE_FILE, {names_path.c_str()});
        cb_print_failure();
        abandon_new_set();
    }
    const int extra = cbaddbufs(EXTRA_INDEX_BUFFERS);

    NewFile data(data_handle, "write afile");
    NewFile area_index(index_handle, "write numb_idx");
    if (display().move_to) display().move_to(2, 2);
    screen_print("saving area: ");

    Reindex run{db, data, {}, db.data_length};
    std::vector<std::string> hold_files;
    for (const Area& area : area_table()) {
        run.build = IndexBuild{};
        run.build.area_privilege = area.privilege;
        run.build.names = names;
        run.build.built.first = static_cast<std::uint32_t>(data.position());
        if (display().move_to) display().move_to(2, 15);
        screen_print("%5u", static_cast<unsigned>(area.number));

        const int number = static_cast<std::int16_t>(area.number);
        if (is_held(number)) {
            const std::string hold = hold_file_name(number);
            int handle = host::raw_open(hold.c_str(), host::RAW_READ);
            if (handle < 0) {
                const std::string why =
                    std::string(" Can't Open HOLD file (") + std::strerror(errno) + ")";
                error_line(why.c_str(), hold.c_str(), 0);
                abandon_new_set();
            }
            FileSource source(handle);
            run.copy_records(source, hold, 0, number, false);
            // A HOLD file only read from: its close tells nothing more.
            (void)host::raw_close(handle);
            hold_files.push_back(hold);
            // What the BBS appended to the area's chain since its records were read.
            const auto loaded = db.loaded_at.find(static_cast<std::uint16_t>(number));
            run.copy_appended(number,
                              loaded != db.loaded_at.end() ? loaded->second : db.opened_length);
        } else {
            const AreaIndexRecord* old = db.area_index.find(number);
            if (!old) {
                screen_print("area %d not found\n", number);
                end_run(EXIT_DATABASE_FATAL);
            }
            if (offset_in_data_file(number, old->first))
                run.copy_records(*db.data_source, db.path("dat"), static_cast<long>(old->first),
                                 number, true);
        }
        if (data.position() == static_cast<long>(run.build.built.first)) {
            FileRecord placeholder;
            placeholder.area = static_cast<std::int16_t>(number);
            placeholder.flags = REC_COMMENT;
            placeholder.description = std::string(PLACEHOLDER_DESCRIPTION);
            run.write(placeholder);
        }
        run.build.built.area = static_cast<std::int16_t>(number);
        run.build.built.privilege = area.privilege;
        run.build.built.locks = area.locks;
        area_index.append(encode_area_index_record(run.build.built));
        // The new name index is written when it is closed below: flushing a file nobody reads
        // yet would only scatter its leaves over many more writes.
        data.flush();
        area_index.flush();
    }
    FileRecord end;
    end.area = END_RECORD_AREA;
    end.flags = REC_END;
    end.privilege = 224;
    data.append(encode_record_head(end));
    data.finish();
    area_index.finish();
    // Written through the buffered writers, which synced and checked every write.
    (void)host::raw_close(data_handle);
    (void)host::raw_close(index_handle);
    if (!cbclose(names).ok()) {
        cb_print_failure();
        abandon_new_set();
    }
    if (extra) cbrmbufs(extra);
    if (!sync_file(names_path)) {
        show_error_text("write index");
        abandon_new_set();
    }
    return hold_files;
}

// How often the new set is written again because the data file grew meanwhile.
constexpr int REINDEX_TRIES = 3;

}  // namespace

void reindex() {
    FilesDatabase& db = files_database();
    screen_print("please wait while the files database is re-indexed");
    if (!open_sysfile()) end_run(EXIT_SYSFILE_OPEN);
    if (load_area_index() == 0) end_run(EXIT_DATABASE_FATAL);

    std::vector<std::string> hold_files;
    for (int attempt = 1;; ++attempt) {
        const long length = refresh_data_length();
        hold_files = write_new_set(db);
        // Records the BBS appended while the set was written would be lost with the old
        // data file: the set is written again with them.
        if (host::raw_length(db.data) == length) break;
        // Written again at once under the same names: one that stays is emptied by its
        // create.
        for (const char* extension : {"da$", "ad$", "nd$"})
            (void)host::dos_delete(db.path(extension));
        if (attempt == REINDEX_TRIES) {
            message_line(
                "the data file is still being added to: the database is re-indexed by "
                "the next run");
            end_run(EXIT_DATABASE_FATAL);
        }
    }
    // The old files are closed before they get their backup names. The old name index is
    // replaced by the new one, so what its close could not write is not needed.
    if (db.names) (void)cbclose(db.names);
    db.names = nullptr;
    db.data_source.reset();
    // Every write to the data file was synced when made.
    if (db.data >= 0) (void)host::raw_close(db.data);
    db.data = -1;
    install_new_set(hold_files);
    // The index in place now is the new, whole one; a mark that stays only makes the next
    // start build it once more.
    (void)mark_name_index_changing(false);
    db.held.clear();
}

}  // namespace tk::db
