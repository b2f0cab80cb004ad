#include "database/install.h"

#include <string_view>

#include "database/files_database.h"
#include "host/files/file_io.h"
#include "host/files/file_replace.h"
#include "host/files/paths.h"
#include "host/files/raw_file.h"
#include "host/files/text_file.h"
#include "runtime/program_end.h"
#include "term/diagnostics.h"
#include "term/display.h"
#include "text/message_numbers.h"

namespace tk::db {

namespace {

constexpr int MSG_UNABLE_TO_DELETE = 0x1423;
constexpr std::string_view MARKER_HEAD = "tarn-kel install\n";

struct Swap {
    const char* next;
    const char* current;
    const char* backup;
};
constexpr Swap SWAPS[] = {{"da$", "dat", "old"}, {"ad$", "adx", "oax"}, {"nd$", "ndx", "onx"}};

// The numbers depend on what exists. With three new files, three old ones to back up and two HOLD
// files, writing the marker is step 0, the swaps take 1 to 9, the HOLD files 10 and 11, and
// removing the marker is 12.
void step() {
    FilesDatabase& db = files_database();
    if (db.install_step_hook) db.install_step_hook(db.install_step);
    ++db.install_step;
}

std::string marker_path() {
    return files_database().directory + INSTALL_MARKER_NAME;
}

[[noreturn]] void rename_failed(const std::string& from, const std::string& to) {
    report_message(MSG_UNABLE_TO_RENAME, {from.c_str(), to.c_str()});
    end_run(EXIT_DATABASE_FATAL);
}

void install_one(const Swap& s) {
    const FilesDatabase& db = files_database();
    const std::string next = db.path(s.next);
    const std::string current = db.path(s.current);
    const std::string backup = db.path(s.backup);
    if (!host::dos_exists(next)) return;  // in place already
    step();
    if (host::dos_exists(current)) {
        if (host::dos_exists(backup) && !host::dos_delete(backup)) {
            report_message(MSG_UNABLE_TO_DELETE, {backup.c_str()});
            end_run(EXIT_DATABASE_FATAL);
        }
        step();
        if (!host::dos_link_or_copy(current, backup)) rename_failed(current, backup);
    }
    step();
    if (!host::dos_replace(next, current)) rename_failed(next, current);
}

void finish(const std::vector<std::string>& hold_files) {
    for (const Swap& s : SWAPS)
        install_one(s);
    for (const std::string& hold : hold_files) {
        step();
        if (host::dos_exists(hold) && !host::dos_delete(hold))
            error_line("Can't delete HOLD file", hold.c_str(), 0);
    }
    step();
    const std::string marker = marker_path();
    // A marker that stays makes the next start finish the install again, which then finds
    // every file in place.
    (void)host::dos_delete(marker);
    if (auto p = host::host_path(marker)) (void)host::sync_parent_directory(*p);
}

}  // namespace

bool sync_file(const std::string& dos_path) {
    int handle = host::raw_open(dos_path.c_str(), host::RAW_READ);
    if (handle < 0) return false;
    const bool synced = host::raw_sync(handle);
    const int error = errno;
    // Opened for the sync only: the sync is the result.
    (void)host::raw_close(handle);
    errno = error;
    return synced;
}

void install_new_set(const std::vector<std::string>& hold_files) {
    files_database().install_step = 0;
    std::string marker(MARKER_HEAD);
    for (const std::string& h : hold_files)
        marker += h + "\n";
    step();
    host::AtomicFileWriter out;
    if (!out.open(marker_path(), host::FileMode::binary) || !out.write(marker) || !out.commit()) {
        report_message(MSG_WRITE_ERROR, {marker_path().c_str()});
        // Without the marker the new set never counts: it goes now rather than at the next
        // start. A marker in place (only its folder's sync failed) keeps it for that start.
        // A "$" file that cannot be removed now never counts without the marker either,
        // and the next start removes it.
        if (!host::dos_exists(marker_path()))
            for (const char* extension : {"da$", "ad$", "nd$"})
                (void)host::dos_delete(files_database().path(extension));
        end_run(EXIT_DATABASE_FATAL);
    }
    finish(hold_files);
}

void recover_interrupted_install() {
    const FilesDatabase& db = files_database();
    files_database().install_step = 0;
    auto marker = host::read_file(marker_path(), 1u << 20);
    if (marker && marker->rfind(MARKER_HEAD, 0) == 0) {
        screen_print("finishing the files database update of an earlier run\n");
        std::vector<std::string> holds;
        std::string_view rest = std::string_view(*marker).substr(MARKER_HEAD.size());
        while (!rest.empty()) {
            std::size_t eol = rest.find('\n');
            std::string_view line = rest.substr(0, eol);
            // Only HOLD file names of this BBS directory.
            if (line.size() > db.directory.size() &&
                line.substr(0, db.directory.size()) == db.directory &&
                hold_file_area(line.substr(db.directory.size())) >= 0)
                holds.emplace_back(line);
            if (eol == std::string_view::npos) break;
            rest.remove_prefix(eol + 1);
        }
        finish(holds);
        return;
    }
    // Not one of ours, or torn: no install began. One that stays is looked at again next time.
    if (marker) (void)host::dos_delete(marker_path());
    for (const Swap& s : SWAPS) {
        const std::string next = db.path(s.next);
        // Removed again by the next start when it stays.
        if (host::dos_exists(next)) (void)host::dos_delete(next);
    }
}

}  // namespace tk::db
