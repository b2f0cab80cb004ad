/*
 * Lets the operator edit the current entry's name and carries the change through to disk and
 * listing. After validation there are three ways on: an orphan may merge into a missing entry of
 * the new name, a pattern becomes a new wildcard entry that collects its matches, and another
 * entry has its details read afresh from the disk. Lines are followed by address, because
 * inserting, moving and deleting lines shifts their indexes.
 */
#include "editor/commands/rename_entry.h"

#include <cerrno>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "areas/area.h"
#include "config/settings.h"
#include "editor/commands/copy_move.h"
#include "editor/editor_screen.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "editor/listing/file_paths.h"
#include "editor/listing/files_bbs_format.h"
#include "editor/listing/listing.h"
#include "host/files/dir_search.h"
#include "host/files/dos_case.h"
#include "host/files/paths.h"
#include "term/diagnostics.h"
#include "term/line_editor.h"
#include "text/message_numbers.h"

namespace tk {

namespace {

// One more than the 12 characters of a full 8.3 name (8 + 1 + 3), so a 13th can be typed and
// valid_new_name then refuses the name.
constexpr std::size_t NEW_NAME_MAX = 13;

// Compares addresses, since several lines may share a name; -1 when the line is not in the
// listing.
int index_of(EditorSession& session, const ListingLine* line) {
    Listing& lines = session.listing;
    for (int i = 0; i < lines.count(); ++i)
        if (&lines.line_at(i) == line) return i;
    return -1;
}

// The first line other than `self` named `name` whose flags have all of `bits`.
int find_named(EditorSession& session, const std::string& name, std::uint16_t bits,
               const ListingLine* self) {
    Listing& lines = session.listing;
    for (int i = 0; i < lines.count(); ++i) {
        const ListingLine& l = lines.line_at(i);
        if (&l != self && l.is_file() && l.name == name && (l.flags & bits) == bits) return i;
    }
    return -1;
}

// The listed lines of the files matching the new wildcard entry (one directory read, one
// pass over the listing) become its matches, directly after it, in the order found.
void gather_matches(EditorSession& session, const ListingLine* wildcard,
                    const std::string& pattern_path) {
    Listing& lines = session.listing;
    std::unordered_map<std::string, std::vector<ListingLine*>> by_name;
    for (int i = 0; i < lines.count(); ++i) {
        ListingLine& l = lines.line_at(i);
        if (&l != wildcard && l.is_file() && !l.name.empty()) by_name[l.name].push_back(&l);
    }
    int placed = 0;
    for (const host::DirEntry& file : host::find_files(pattern_path, 0)) {
        auto it = by_name.find(file.name);
        if (it == by_name.end()) continue;
        for (ListingLine* l : it->second) {
            l->flags = LINE_FILE | LINE_MATCH;
            std::unique_ptr<ListingLine> moved = lines.detach_line(index_of(session, l));
            // The wildcard is looked up after the detach, as taking a line from above moves it up.
            // With the wildcard at 5 and matches at 2 and 8, the first leaves the wildcard at 4
            // and goes to 5; the second goes to 4 + 1 + 1 = 6.
            lines.attach_line(index_of(session, wildcard) + 1 + placed++, std::move(moved));
        }
    }
}

}  // namespace

bool valid_new_name(std::string_view name) {
    if (!host::is_plain_name(name) || name.size() > 12) return false;
    // The wildcards become a letter so that the pattern can be tested as an ordinary name: AB*.?IP
    // is checked as ABX.XIP.
    std::string plain(name);
    for (char& c : plain)
        if (c == '*' || c == '?') c = 'X';
    return host::is_dos_name(plain);
}

void rename_entry(EditorSession& session) {
    EditorState& ed = session.editor;
    if (!settings().has(RIGHT_KILL) || !has_current_line(session)) return;
    Listing& lines = session.listing;
    ListingLine* line = &lines.line_at(ed.current);
    if (!line->is_file()) return;
    const std::string dir = line_directory(*line, *ed.area);
    const std::string old_path = join_dos_path(dir, line->name);

    ed.mode |= MODE_RENAME;
    show_status(session);
    std::string name = line->name.substr(0, NEW_NAME_MAX);
    TextField field;
    field.row = ed.row + 1;
    field.col = 1;
    field.attr = settings().edit_line.attr();
    field.on_insert_toggle = [&session](bool insert) {
        session.editor.mode =
            insert ? session.editor.mode | MODE_INSERT : session.editor.mode & ~MODE_INSERT;
        show_status(session);
    };
    edit_text(name, NEW_NAME_MAX, field);
    for (char& c : name)
        c = host::to_upper(c);
    ed.mode &= ~(MODE_RENAME | MODE_INSERT);
    show_status(session);

    const std::string new_path = join_dos_path(dir, name);
    if (new_path == old_path) return show_line(session, ed.current, ed.row);
    // Only a plain 8.3 name: a longer one would vanish from the area (directory searches
    // see 8.3 names only) and a path would move the file elsewhere.
    if (!valid_new_name(name) || line_file_path(*line, *ed.area).empty() ||
        !caller_may_reach(old_path)) {
        errno = caller_may_reach(old_path) ? EINVAL : EACCES;
        report_message(MSG_UNABLE_TO_RENAME, {old_path.c_str(), new_path.c_str()});
        return show_line(session, ed.current, ed.row);
    }
    lines.mark_changed();
    const bool wildcard = has_wildcard(name);
    const bool orphan = line->has(LINE_ORPHAN);
    // The current entry keeps its name, and a new line gets the pattern and a copy of the
    // description. Its LINE_MISSING flag also keeps dos_rename below from being tried on a
    // pattern.
    if (wildcard) {
        const std::string description = line->description.str();
        lines.line_at(ed.current - 1);
        line = &lines.insert_line_after();
        line->flags = LINE_FILE | LINE_MISSING | LINE_WILDCARD;
        line->description = description;
    }
    // A missing entry has no file to rename, so just its name in the listing changes.
    if (!line->has(LINE_MISSING) && !host::dos_rename(old_path, new_path)) {
        report_message(MSG_UNABLE_TO_RENAME, {old_path.c_str(), new_path.c_str()});
        return show_line(session, ed.current, ed.row);
    }
    line->name = name;

    // The renamed file may be the one a missing entry lacked. That entry then keeps its
    // description and takes the file's details, copied before the orphan line is deleted. With the
    // orphan at 2 and the entry at 7, current ends at 6.
    if (orphan && !wildcard) {
        const int entry = find_named(session, name, LINE_MISSING, line);
        if (entry >= 0) {
            ListingLine& listed = lines.line_at(entry);
            listed.flags = static_cast<std::uint16_t>((listed.flags & ~LINE_MISSING) | LINE_FILE);
            listed.size = line->size;
            listed.file_date = line->file_date;
            listed.file_time = line->file_time;
            const ListingLine* keep = &listed;
            lines.delete_lines(index_of(session, line), 1);
            ed.current = index_of(session, keep);
        }
    } else if (wildcard) {
        const int current = ed.current;
        gather_matches(session, line, new_path);
        ed.current = current;
    } else {
        const std::vector<host::DirEntry> found = host::find_files(new_path, 0);
        if (found.empty()) {
            line->flags = LINE_FILE | LINE_MISSING;
            line->size = 0;
            line->file_time = 0;
            line->file_date = 0;
            return show_line(session, ed.current, ed.row);
        }
        // Plain LINE_FILE also turns a former wildcard match into an entry of its own. A missing
        // entry may have been given the name of an existing file, hence the details from the disk.
        line->flags = LINE_FILE;
        line->size = static_cast<std::int32_t>(found.front().size);
        line->file_date = found.front().date;
        line->file_time = found.front().time;
        // An orphan line of this name would list the file twice. Removing one from above shifts
        // this line, so current is looked up again.
        const int stray = find_named(session, name, LINE_ORPHAN, line);
        if (stray >= 0) lines.delete_lines(stray, 1);
        ed.current = index_of(session, line);
    }
    recentre(session);
}

}  // namespace tk
