/*
 * Carries out the editor's commands that change lines of the listing. A command works on the line
 * at editor.current or walks the whole listing, changes flags and fields in place, and then
 * redraws what it touched. Where a file is to go, delete_file runs first and the listing is
 * altered only after it succeeds; other lines naming the same path are then brought into step.
 * Removing matches above the current line shifts its index, so their number is passed back to
 * correct it.
 */
#include "editor/commands/line_commands.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "areas/area.h"
#include "config/settings.h"
#include "editor/commands/adopt_description.h"
#include "editor/dialogs.h"
#include "editor/editor_metrics.h"
#include "editor/editor_screen.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "editor/listing/file_paths.h"
#include "editor/listing/listing.h"
#include "host/files/paths.h"
#include "runtime/run_state.h"
#include "term/diagnostics.h"
#include "term/display.h"
#include "term/screen_text.h"
#include "text/message_numbers.h"

namespace tk {

namespace {

bool right(std::uint16_t bit) {
    return settings().has(bit);
}

ListingLine* current_line(EditorSession& session) {
    return has_current_line(session) ? &session.listing.line_at(session.editor.current) : nullptr;
}

// Shows the line a question is about on the row above the prompt row.
void show_line_in_question(EditorSession& session, const ListingLine& line) {
    display().move_clear_eol(run_state().prompt_row - 1, 0);
    const int width = session.metrics.description_width;
    std::string text;
    const int all = screen().last_col;
    if (line.is_comment()) {
        text = data_text(fit(line.description.str(), all), all);
    } else if (line.file_present()) {
        char head[64];
        std::snprintf(head, sizeof head, "%-12s %6ld %s  ", data_text(line.name, 12).c_str(),
                      static_cast<long>(line.size), date_text(line.file_date).c_str());
        text = head + data_text(fit(line.description.str(), width), width);
    } else {
        text = data_text(fit(line.name, 12), 12) + "  " +
               data_text(fit(line.description.str(), width), width);
    }
    screen_print("%s%s", text.c_str(), colour_code(0x03).c_str());
}

// Asks a yes/no question about a line; true for Y.
bool confirm(EditorSession& session, const ListingLine& line, std::uint16_t question) {
    show_line_in_question(session, line);
    // An answer other than Y counts as a no, and the callers then leave the line alone.
    const int answer = ask(question, 'c', run_state().prompt_row, 50, 1);
    clear_prompt_rows();
    return answer == 'Y';
}

// Deletes a line's file from the disk; reports a failure.
bool delete_file(EditorSession& session, const ListingLine& line) {
    const std::string path = line_file_path(line, *session.editor.area);
    // The two refusals set errno themselves, so that the one message below can give a reason for
    // them as well as for a failed deletion.
    if (path.empty())
        errno = EINVAL;
    else if (!caller_may_reach(path))
        errno = EACCES;
    else if (host::dos_delete(path))
        return true;
    error_line("Couldn't delete file!", std::strerror(errno), 0);
    display().move_clear_eol(run_state().prompt_row, 0);
    return false;
}

// The file of line `index` has been deleted from the disk: the other lines naming it must
// not show it as present. Wildcard matches of it go (they are never written); other entries
// of it are missing now, as after Z. Returns how many lines before `index` went.
int forget_deleted_file(EditorSession& session, int index) {
    Listing& l = session.listing;
    const std::string path = line_file_path(l.line_at(index), *session.editor.area);
    // A path ends in the line's plain name, so only lines of the same name can name the
    // file: the others are passed over without their paths being made.
    const std::string name = l.line_at(index).name;
    int removed_before = 0;
    // i advances only when the line stays, since after a deletion the next line has moved into
    // place i. With index 5 and matches at 2 and 7, deleting 2 makes index 4 and the count 1; the
    // other match, now at 6, changes neither, and 1 is returned.
    for (int i = 0; i < l.count();) {
        ListingLine& other = l.line_at(i);
        const bool same_file = i != index && other.file_present() && other.name == name &&
                               line_file_path(other, *session.editor.area) == path;
        if (same_file && other.has(LINE_MATCH)) {
            l.delete_lines(i, 1);
            if (i < index) {
                --index;
                ++removed_before;
            }
            continue;
        }
        if (same_file) {
            other.flags |= LINE_MISSING;
            other.size = 0;
            other.file_date = 0;
        }
        ++i;
    }
    return removed_before;
}

}  // namespace

// The orphan flag is flipped first and the branches act on its new value: a former orphan reaches
// the last branch and gets adopted_description, a listed file gets the text ORPHAN. A match skips
// the flip and just loses LINE_MATCH, keeping its description. In edit mode the description is
// emptied instead. The rights are checked by adopt_or_abandon and grab_all before they call this.
void toggle_line(EditorSession& session, ListingLine& line) {
    if (!line.has(LINE_MATCH)) line.flags ^= LINE_ORPHAN;
    if (session.editor.mode & MODE_EDIT) {
        // A match being edited becomes an entry of its own too: a match is never written,
        // so its new description would be lost at the next save.
        line.description.clear();
        line.flags &= ~LINE_MATCH;
    } else if (line.has(LINE_ORPHAN))
        line.description = "ORPHAN";
    else if (line.has(LINE_MATCH))
        line.flags &= ~LINE_MATCH;
    else
        line.description = adopted_description(line, *session.editor.area);
    session.listing.mark_changed();
}

// A missing right, a no or a failed deletion returns -1 before the listing is altered.
// `removed_before` is zeroed at once, so delete_current can subtract it after a failure too.
int delete_line(EditorSession& session, int index, char confirm_with, int* removed_before) {
    if (removed_before) *removed_before = 0;
    ListingLine& line = session.listing.line_at(index);
    if (line.file_present()) {
        if (!right(RIGHT_KILL)) return -1;
        if (confirm_with == 'N' && !confirm(session, line, MSG_DELETE_THIS_FILE)) return -1;
        if (!delete_file(session, line)) return -1;
        // Matches above the line have gone, so the line itself has moved up: with index 5 and one
        // match removed above it, delete_lines must be given 4.
        const int before = forget_deleted_file(session, index);
        index -= before;
        if (removed_before) *removed_before = before;
    } else {
        // A wildcard entry stays while matches follow it, as they would be left without their
        // entry. Looking at the next line is enough, because matches stand directly after it.
        const bool has_matches = line.has(LINE_WILDCARD) && index + 1 < session.listing.count() &&
                                 session.listing.line_at(index + 1).has(LINE_MATCH);
        if (has_matches) return -1;
        if (confirm_with == 'N' &&
            !confirm(session, session.listing.line_at(index), MSG_DELETE_THIS_LINE))
            return -1;
    }
    session.listing.mark_changed();
    session.listing.delete_lines(index, 1);
    return 0;
}

void tag_line(EditorSession& session) {
    ListingLine* line = current_line(session);
    if (!line) return;
    // Flipped, so a second T takes the tag off. The row is redrawn before line_down, while current
    // and row still name this line.
    line->flags ^= LINE_TAGGED;
    show_line(session, session.editor.current, session.editor.row);
    line_down(session);
}

void untag_all(EditorSession& session) {
    for (int i = 0; i < session.listing.count(); ++i)
        session.listing.line_at(i).flags &= ~LINE_TAGGED;
    show_window(session, session.editor.top, session.editor.bottom);
}

void adopt_or_abandon(EditorSession& session) {
    ListingLine* line = current_line(session);
    if (!line || line->is_comment()) return;
    // Which right is needed depends on the direction, so the flag is read before toggle_line flips
    // it.
    if (!right(line->has(LINE_ORPHAN) ? RIGHT_ADOPT : RIGHT_ABANDON)) return;
    toggle_line(session, *line);
    show_line(session, session.editor.current, session.editor.row);
}

void grab_all(EditorSession& session) {
    if (!right(RIGHT_ADOPT)) return;
    for (int i = 0; i < session.listing.count(); ++i) {
        ListingLine& line = session.listing.line_at(i);
        // Only orphans are passed on, because toggle_line would turn a listed file into an orphan.
        if (line.has(LINE_ORPHAN)) toggle_line(session, line);
    }
    show_window(session, session.editor.top, session.editor.bottom);
}

void delete_current(EditorSession& session) {
    int removed_before = 0;
    if (has_current_line(session))
        delete_line(session, session.editor.current, 'N', &removed_before);
    session.editor.current -= removed_before;
    recentre(session);
}

// Files are deleted from the disk as the pass meets them, but no line leaves the listing until the
// end. The line numbers held in `gone` and `lines_of_file` therefore stay valid throughout.
// Without `ask_how` no question is put at all.
void kill_tagged(EditorSession& session, bool ask_how) {
    if (!right(RIGHT_KILL)) return;
    const int remembered = session.editor.current;
    char how = 'Y';
    if (ask_how) {
        const int answer = ask(MSG_CONFIRM_EACH_OR_GO, 'c', run_state().prompt_row, 69, 1);
        display().move_clear_eol(run_state().prompt_row, 0);
        how = answer == 'G' ? 'Y' : 'N';
    }
    // One pass: the lines that go are marked and taken out together at the end, and the
    // lines naming each file are found through one index of the listing, made at the first
    // file deleted.
    Listing& l = session.listing;
    std::vector<char> gone(static_cast<std::size_t>(l.count()), 0);
    std::unordered_map<std::string, std::vector<int>> lines_of_file;
    bool indexed = false;
    bool any_gone = false;
    for (int i = 0; i < l.count(); ++i) {
        // A match marked along with an earlier line's file must not have that file deleted a
        // second time, even when it is tagged.
        if (gone[static_cast<std::size_t>(i)]) continue;
        ListingLine& line = l.line_at(i);
        if (!line.has(LINE_TAGGED)) continue;
        if (line.file_present()) {
            if (how == 'N' && !confirm(session, line, MSG_DELETE_THIS_FILE)) continue;
            if (!delete_file(session, line)) continue;
            // A run that deletes no file needs no index. Lines naming the file just deleted still
            // count as present here, so they enter it too.
            if (!indexed) {
                indexed = true;
                for (int j = 0; j < l.count(); ++j) {
                    const ListingLine& other = l.line_at(j);
                    if (other.file_present())
                        lines_of_file[line_file_path(other, *session.editor.area)].push_back(j);
                }
            }
            // Wildcard matches of the file go (they are never written); its other entries
            // are missing now, as after Z.
            auto same = lines_of_file.find(line_file_path(l.line_at(i), *session.editor.area));
            if (same != lines_of_file.end()) {
                for (int j : same->second) {
                    ListingLine& other = l.line_at(j);
                    if (j == i || gone[static_cast<std::size_t>(j)] || !other.file_present())
                        continue;
                    if (other.has(LINE_MATCH)) {
                        gone[static_cast<std::size_t>(j)] = 1;
                        continue;
                    }
                    // If this entry is tagged and stands further down, the pass later meets it as
                    // one without a file and removes just the line.
                    other.flags |= LINE_MISSING;
                    other.size = 0;
                    other.file_date = 0;
                }
            }
        } else {
            if (line.has(LINE_WILDCARD)) {
                int next = i + 1;
                while (next < l.count() && gone[static_cast<std::size_t>(next)])
                    ++next;
                if (next < l.count() && l.line_at(next).has(LINE_MATCH)) continue;
            }
            if (how == 'N' && !confirm(session, l.line_at(i), MSG_DELETE_THIS_LINE)) continue;
        }
        l.mark_changed();
        gone[static_cast<std::size_t>(i)] = 1;
        any_gone = true;
    }
    if (any_gone || indexed) l.remove_lines(gone);
    session.editor.current = remembered;
    recentre(session);
}

// Takes the entry out of the listing and leaves its file on the disk.
void zap_line(EditorSession& session) {
    if (!right(RIGHT_KILL)) return;
    ListingLine* line = current_line(session);
    if (line && line->is_file() && confirm(session, *line, MSG_DELETE_THIS_ENTRY)) {
        session.listing.mark_changed();
        session.listing.delete_lines(session.editor.current, 1);
    }
    recentre(session);
}

// The opposite of Y: the file goes and the entry stays, marked missing. The marking is done here
// because forget_deleted_file passes over the line it is given.
void zap_file(EditorSession& session) {
    if (!right(RIGHT_KILL)) return;
    ListingLine* line = current_line(session);
    if (!line || !line->file_present() || !confirm(session, *line, MSG_ZAP_THIS_FILE)) return;
    if (!delete_file(session, *line)) return;
    line->flags |= LINE_MISSING;
    line->size = 0;
    line->file_date = 0;
    const int count_before = session.listing.count();
    const int removed_before = forget_deleted_file(session, session.editor.current);
    // With the count unchanged no match was taken out, so no index has shifted and current still
    // names this line.
    if (session.listing.count() == count_before) {
        show_line(session, session.editor.current, session.editor.row);
        return;
    }
    session.editor.current -= removed_before;
    // The row moves up with the line but not above 1: row 2 with three lines removed gives max(1,
    // -1) = 1.
    session.editor.row = std::max(1, session.editor.row - removed_before);
    recentre(session);
}

void insert_line(EditorSession& session) {
    EditorState& ed = session.editor;
    session.listing.add_comment_line(ed.current - 1, "  ");
    if (ed.current < 0) ed.current = 0;
    session.listing.mark_changed();
    recentre(session);
}

void ditto(EditorSession& session) {
    ListingLine* line = current_line(session);
    if (!line || session.editor.current == 0) return;
    // Giving an orphan a description here adopts it, so the right is needed. The check comes
    // before the copy, and a refusal leaves the line as it was.
    if (line->has(LINE_ORPHAN)) {
        if (!right(RIGHT_ADOPT)) return;
        line->flags &= ~LINE_ORPHAN;
    }
    line->description = session.listing.line_at(session.editor.current - 1).description;
    session.listing.mark_changed();
    show_line(session, session.editor.current, session.editor.row);
}

}  // namespace tk
