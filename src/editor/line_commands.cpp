/*
 * Commands that change the listing: tagging, adopting and abandoning orphans, deleting lines and
 * files, inserting a line and copying a description. A command works on the current line, the
 * tagged lines or the whole listing, then redraws a line or the window, or recentres. Files are
 * deleted from the disk at once, while edits of entries stay in memory and are marked with
 * mark_changed, without which a save of FILES.BBS writes nothing. Deleting a file can also remove
 * its wildcard matches above the line being worked on, so that number of lines is passed back and
 * the callers shift their indexes by it.
 */
#include "editor/line_commands.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "areas/area.h"
#include "config/settings.h"
#include "editor/adopt_description.h"
#include "editor/dialogs.h"
#include "editor/editor_metrics.h"
#include "editor/editor_screen.h"
#include "editor/editor_state.h"
#include "editor/file_paths.h"
#include "editor/listing.h"
#include "host/paths.h"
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

// Null when there is no current line, as in an empty listing. Deleting lines shifts indexes, so
// fetch the line again afterwards.
ListingLine* current_line() {
    return has_current_line() ? &listing().line_at(editor().current) : nullptr;
}

// Shows the line a question is about on the row above the prompt row.
void show_line_in_question(const ListingLine& line) {
    display().move_clear_eol(run_state().prompt_row - 1, 0);
    const int width = editor_metrics().description_width;
    std::string text;
    const int all = screen().last_col;
    if (line.is_comment()) {
        text = data_text(fit(line.description, all), all);
    } else if (line.file_present()) {
        char head[64];
        std::snprintf(head, sizeof head, "%-12s %6ld %s  ", data_text(line.name, 12).c_str(),
                      static_cast<long>(line.size), date_text(line.file_date).c_str());
        text = head + data_text(fit(line.description, width), width);
    } else {
        text = data_text(fit(line.name, 12), 12) + "  " +
               data_text(fit(line.description, width), width);
    }
    // The text is passed through %s, so a percent sign in a description is printed and not read as
    // a format.
    screen_print("%s%s", text.c_str(), colour_code(0x03).c_str());
}

// Asks a yes/no question about a line; true for Y.
bool confirm(const ListingLine& line, std::uint16_t question) {
    show_line_in_question(line);
    const int answer = ask(question, 'c', run_state().prompt_row, 50, 1);
    clear_prompt_rows();
    return answer == 'Y';
}

// Deletes a line's file from the disk; reports a failure.
bool delete_file(const ListingLine& line) {
    // The two refusals set errno themselves, so that the shared message below has a reason to
    // show: EINVAL for a line without a usable path, EACCES for a path the caller may not reach.
    const std::string path = line_file_path(line, *editor().area);
    if (path.empty())
        errno = EINVAL;
    else if (!caller_may_reach(path))
        errno = EACCES;
    else if (host::dos_delete(path) == 0)
        return true;
    error_line("Couldn't delete file!", std::strerror(errno), 0);
    display().move_clear_eol(run_state().prompt_row, 0);
    return false;
}

// The file of line `index` has been deleted from the disk: the other lines naming it must
// not show it as present. Wildcard matches of it go (they are never written); other entries
// of it are missing now, as after Z. Returns how many lines before `index` went.
int forget_deleted_file(int index) {
    Listing& l = listing();
    // Full paths are compared, so an entry of the same name with another alternate path is left
    // alone.
    const std::string path = line_file_path(l.line_at(index), *editor().area);
    int removed_before = 0;
    for (int i = 0; i < l.count();) {
        ListingLine& other = l.line_at(i);
        const bool same_file =
            i != index && other.file_present() && line_file_path(other, *editor().area) == path;
        if (same_file && other.has(LINE_MATCH)) {
            l.delete_lines(i, 1);
            if (i < index) {
                --index;
                ++removed_before;
            }
            // The next line has moved into slot i, so i must not advance.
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

void toggle_line(ListingLine& line) {
    // The orphan bit is flipped first, and the branches below test its new value: an orphan
    // arrives there as an entry, an entry as an orphan. A match keeps its orphan bit and loses
    // only LINE_MATCH, which makes it an entry with the description it had.
    if (!line.has(LINE_MATCH)) line.flags ^= LINE_ORPHAN;
    if (editor().mode & MODE_EDIT) {
        // A match being edited becomes an entry of its own too: a match is never written,
        // so its new description would be lost at the next save.
        line.description.clear();
        line.flags &= ~LINE_MATCH;
    } else if (line.has(LINE_ORPHAN))
        line.description = "ORPHAN";
    else if (line.has(LINE_MATCH))
        line.flags &= ~LINE_MATCH;
    else
        line.description = adopted_description(line);
    listing().mark_changed();
}

// Returns 0 when the line is gone and -1 when it was refused, declined or its file could not be
// deleted. Only 'N' in `confirm_with` asks first. After a 0, the caller must lower its own index
// by `removed_before`.
int delete_line(int index, char confirm_with, int* removed_before) {
    if (removed_before) *removed_before = 0;
    ListingLine& line = listing().line_at(index);
    if (line.file_present()) {
        if (!right(RIGHT_KILL)) return -1;
        if (confirm_with == 'N' && !confirm(line, MSG_DELETE_THIS_FILE)) return -1;
        if (!delete_file(line)) return -1;
        const int before = forget_deleted_file(index);
        index -= before;
        if (removed_before) *removed_before = before;
    } else {
        // A wildcard entry stays as long as a match follows it, since its matches would be left
        // without the entry they belong to.
        const bool has_matches = line.has(LINE_WILDCARD) && index + 1 < listing().count() &&
                                 listing().line_at(index + 1).has(LINE_MATCH);
        if (has_matches) return -1;
        if (confirm_with == 'N' && !confirm(listing().line_at(index), MSG_DELETE_THIS_LINE))
            return -1;
    }
    listing().mark_changed();
    listing().delete_lines(index, 1);
    return 0;
}

void tag_line() {
    ListingLine* line = current_line();
    if (!line) return;
    line->flags ^= LINE_TAGGED;
    show_line(editor().current, editor().row);
    line_down();
}

void untag_all() {
    for (int i = 0; i < listing().count(); ++i)
        listing().line_at(i).flags &= ~LINE_TAGGED;
    show_window(editor().top, editor().bottom);
}

void adopt_or_abandon() {
    ListingLine* line = current_line();
    if (!line || line->is_comment()) return;
    // The right is chosen by the state before the toggle: adopting for an orphan, abandoning for
    // any other line.
    if (!right(line->has(LINE_ORPHAN) ? RIGHT_ADOPT : RIGHT_ABANDON)) return;
    toggle_line(*line);
    show_line(editor().current, editor().row);
}

void grab_all() {
    if (!right(RIGHT_ADOPT)) return;
    for (int i = 0; i < listing().count(); ++i) {
        ListingLine& line = listing().line_at(i);
        if (line.has(LINE_ORPHAN)) toggle_line(line);
    }
    show_window(editor().top, editor().bottom);
}

void delete_current() {
    int removed_before = 0;
    if (has_current_line()) delete_line(editor().current, 'N', &removed_before);
    editor().current -= removed_before;
    recentre();
}

void kill_tagged(bool ask_how) {
    if (!right(RIGHT_KILL)) return;
    const int remembered = editor().current;
    char how = 'Y';
    if (ask_how) {
        const int answer = ask(MSG_CONFIRM_EACH_OR_GO, 'c', run_state().prompt_row, 69, 1);
        display().move_clear_eol(run_state().prompt_row, 0);
        // 'G' goes ahead without questions; any other answer has delete_line confirm each line.
        how = answer == 'G' ? 'Y' : 'N';
    }
    for (int i = 0; i < listing().count();) {
        int removed_before = 0;
        if (listing().line_at(i).has(LINE_TAGGED) && delete_line(i, how, &removed_before) == 0) {
            i -= removed_before;
            continue;
        }
        ++i;
    }
    editor().current = remembered;
    recentre();
}

// Removes only the entry; its file stays on the disk.
void zap_line() {
    if (!right(RIGHT_KILL)) return;
    ListingLine* line = current_line();
    if (line && line->is_file() && confirm(*line, MSG_DELETE_THIS_ENTRY)) {
        listing().mark_changed();
        listing().delete_lines(editor().current, 1);
    }
    recentre();
}

void zap_file() {
    if (!right(RIGHT_KILL)) return;
    ListingLine* line = current_line();
    if (!line || !line->file_present() || !confirm(*line, MSG_ZAP_THIS_FILE)) return;
    if (!delete_file(*line)) return;
    // The entry itself stays, marked missing. This comes before forget_deleted_file, which skips
    // this line and can shift its index.
    line->flags |= LINE_MISSING;
    line->size = 0;
    line->file_date = 0;
    const int count_before = listing().count();
    const int removed_before = forget_deleted_file(editor().current);
    if (listing().count() == count_before) {
        show_line(editor().current, editor().row);
        return;
    }
    editor().current -= removed_before;
    // The row moves up with the line but not above 1: with row 2 and three lines removed, it
    // becomes 1.
    editor().row = std::max(1, editor().row - removed_before);
    recentre();
}

void insert_line() {
    EditorState& ed = editor();
    listing().add_comment_line(ed.current - 1, "  ");
    if (ed.current < 0) ed.current = 0;
    listing().mark_changed();
    recentre();
}

void ditto() {
    ListingLine* line = current_line();
    if (!line || editor().current == 0) return;
    if (line->has(LINE_ORPHAN)) {
        if (!right(RIGHT_ADOPT)) return;
        // The bit is cleared here and not through toggle_line, because the description comes from
        // the line above.
        line->flags &= ~LINE_ORPHAN;
    }
    line->description = listing().line_at(editor().current - 1).description;
    listing().mark_changed();
    show_line(editor().current, editor().row);
}

}  // namespace tk
