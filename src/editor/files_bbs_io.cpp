#include "editor/files_bbs_io.h"

#include <cerrno>

#include "areas/area.h"
#include "config/settings.h"
#include "editor/dialogs.h"
#include "editor/editor_metrics.h"
#include "editor/editor_screen.h"
#include "editor/files_bbs_format.h"
#include "editor/listing.h"
#include "editor/listing_loader.h"
#include "host/directory_index.h"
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

host::DirectoryIndex read_directory_index(const Area& area) {
    host::DirectoryIndex index;
    index.read(area.directory, 0);  // an unreadable directory leaves every entry missing
    return index;
}

void show_orphan_search(const host::DirectoryIndex& dir) {
    display().move_to(2, 2);
    screen_print("looking for orphans");
    add_orphans(listing(), dir);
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
    area.flags |= AREA_FILES_BBS;
    return true;
}

void read_lines(host::TextReader& in, const host::DirectoryIndex& dir) {
    const std::size_t trim = settings().has(OPT_TRIM) ? editor_metrics().description_width : 0;
    std::string text;
    int count = 0;
    while (in.read_line(text)) {
        for (std::string_view piece : files_bbs_pieces(text)) {
            display().move_to(2, 17);
            screen_print("%04d", ++count);
            add_files_bbs_line(listing(), clean_files_bbs_line(piece), dir, trim);
        }
    }
}

// Renames FILES.BBS to the first free backup name. False (errno set, `tried` the last
// name tried) when every name failed.
bool make_backup(const std::string& files_bbs, std::string& tried) {
    tried = backup_name(files_bbs);
    if (host::dos_rename(files_bbs, tried) == 0) return true;
    for (char c : BACKUP_COUNTERS) {
        tried.back() = c;
        if (host::dos_rename(files_bbs, tried) == 0) return true;
    }
    return false;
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
    host::TextReader in;
    const host::DirectoryIndex dir = read_directory_index(area);
    if (in.open(area.files_bbs)) {
        read_lines(in, dir);
        if (in.failed()) {
            // A listing cut short by a read error must never be saved over the file.
            report_message(MSG_READ_ERROR, {area.files_bbs.c_str()});
            listing().clear();
            return 0;
        }
        in.close();
    } else if (!create_files_bbs(area)) {
        return 0;
    }
    show_orphan_search(dir);
    go_top();
    return 1;
}

void find_orphans(Area& area) {
    show_orphan_search(read_directory_index(area));
}

int write_files_bbs(Area& area) {
    Listing& lines = listing();
    if (!lines.changed()) {
        lines.clear_changed();
        return 1;
    }
    host::AtomicFileWriter out;
    if (!out.open(area.files_bbs, host::FileMode::text)) {
        error_line(" Can't Open FILES.BBS", area.files_bbs.c_str(), 0);
        return 0;
    }
    bool written = true;
    for (int i = 0; i < lines.count() && written; ++i)
        written = out.write(files_bbs_text(lines.line_at(i)));
    const char* path = area.files_bbs.c_str();
    if (!written) {
        report_message(MSG_WRITE_ERROR, {path});
        return 0;
    }

    // The old FILES.BBS becomes the backup only once the new text is complete, and comes
    // back when the new one cannot be put in its place.
    std::string backup;
    const bool wants_backup = !area.has(AREA_BACKUP_MADE) && area.has(AREA_FILES_BBS) &&
                              settings().has(OPT_BACKUP) && host::dos_exists(area.files_bbs);
    if (wants_backup && !make_backup(area.files_bbs, backup)) {
        report_message(MSG_UNABLE_TO_RENAME, {path, backup.c_str()});
        return 0;
    }
    if (!out.commit()) {
        const int err = errno;
        if (wants_backup) host::dos_rename(backup, area.files_bbs);
        errno = err;
        report_message(MSG_WRITE_ERROR, {path});
        return 0;
    }
    if (wants_backup) area.flags |= AREA_BACKUP_MADE;
    lines.clear_changed();
    return 1;
}

}  // namespace tk
