/*
 * Appends listing lines to another area, through the session's database callback or at the end of
 * its FILES.BBS. The first line that needs the file opens it; that reading gathers the entry keys
 * and whether the last line is ended, and each successful append updates both, so the next line is
 * judged without another reading. Questions about the folder are answered apart from this, from a
 * cached index and cached drive comparisons.
 */
#include "editor/listing/area_append.h"

#include <cerrno>
#include <string_view>

#include "areas/area.h"
#include "editor/command_loop.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "editor/listing/file_paths.h"
#include "editor/listing/files_bbs_format.h"
#include "editor/listing/listing_line.h"
#include "host/files/paths.h"
#include "term/diagnostics.h"
#include "text/message_numbers.h"

namespace tk {

namespace {

// What the duplicate test compares of a FILES.BBS line: its first 12 characters without
// trailing whitespace.
std::string entry_key(std::string_view piece) {
    std::string key(piece.substr(0, LINE_NAME_WIDTH));
    while (!key.empty() &&
           (key.back() == ' ' || key.back() == '\t' || key.back() == '\r' || key.back() == '\n'))
        key.pop_back();
    return key;
}

// Pads a short name to the 12 columns entry_key() reads, so a later reading gives the same key:
// "A.ZIP" gets 7 blanks, then the separating one. A longer name is not cut.
std::string line_text(const ListingLine& line) {
    std::string text;
    if (line.is_file()) {
        text = line.name;
        if (text.size() < LINE_NAME_WIDTH) text.resize(LINE_NAME_WIDTH, ' ');
        text += ' ';
    }
    text += line.description;
    return text + "\r\n";
}

}  // namespace

std::unordered_set<std::string> files_bbs_entry_keys(std::string_view content) {
    std::unordered_set<std::string> keys;
    std::string_view rest = content;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view text = rest.substr(0, end);
        // A last line without a line feed must end the loop here: npos + 1 wraps to 0, and the
        // same text would be taken for ever.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        for (std::string_view piece : files_bbs_pieces(text))
            keys.insert(entry_key(piece));
    }
    return keys;
}

// A failed opening leaves usable_ false and nothing to close. Since append() has long returned, a
// failing close can only be reported.
AreaAppender::~AreaAppender() {
    if (usable_ && !file_.close()) report_message(MSG_WRITE_ERROR, {area_.files_bbs.c_str()});
}

bool AreaAppender::open_files_bbs() {
    // Set before the attempt, so a failure is reported once and later lines fail on usable_ alone.
    opened_ = true;
    ++session_.editor.destination_opens;
    const char* path = area_.files_bbs.c_str();
    if (!file_.open(area_.files_bbs)) {
        report_message(MSG_UNABLE_TO_CREATE_FILE, {path});
        return false;
    }
    std::string content;
    if (!file_.read_all(content)) {
        report_message(MSG_READ_ERROR, {path});
        (void)file_.close();  // the read error is what the sysop is told
        return false;
    }
    area_.flags |= AREA_FILES_BBS;
    // An empty file counts as ended, else a blank line would precede its first entry.
    ends_with_line_feed_ = content.empty() || content.back() == '\n';
    names_ = files_bbs_entry_keys(content);
    usable_ = true;
    return true;
}

std::optional<host::DirEntry> AreaAppender::existing_file(const std::string& name) {
    const std::string path = join_dos_path(area_.directory, name);
    // The index may be older than these files, so the disk is asked each time.
    if (arrived_.count(name)) {
        std::vector<host::DirEntry> found = host::find_files(path, 0);
        if (found.empty()) return std::nullopt;
        return found.front();
    }
    if (!folder_read_) {
        folder_read_ = true;
        (void)folder_.read(area_.directory, 0);  // unreadable: every name counts as missing
    }
    const host::DirEntry* entry = folder_.find(name);
    if (!entry || !host::dos_exists(path)) return std::nullopt;  // gone meanwhile
    return *entry;
}

bool AreaAppender::same_drive_as(const std::string& source_dir) {
    auto it = same_drive_.find(source_dir);
    if (it == same_drive_.end())
        it = same_drive_.emplace(source_dir, host::same_drive(source_dir, area_.directory)).first;
    return it->second;
}

bool AreaAppender::append(const ListingLine& line) {
    // An orphan has no entry to add: its file becomes an orphan of the destination too.
    if (line.has(LINE_ORPHAN)) return true;
    if (files_database_in_use()) {
        auto add = session_.database.add_line;
        return add && add(area_, line);
    }
    if (!opened_) open_files_bbs();
    if (!usable_) return false;
    // Only entries are looked for: a comment has no name, and an empty line of the
    // destination must not count as the comment being there already.
    if (line.is_file() && names_.count(line.name)) return true;
    // A last line left open is ended first, in the same append, or the new entry would run on from
    // its text.
    std::string bytes = ends_with_line_feed_ ? std::string() : std::string("\r\n");
    bytes += line_text(line);
    if (!file_.append(bytes)) {
        report_message(MSG_WRITE_ERROR, {area_.files_bbs.c_str()});
        return false;
    }
    ends_with_line_feed_ = true;
    if (line.is_file()) names_.insert(line.name);
    return true;
}

}  // namespace tk
