#include "editor/commands/copy_move.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "areas/area.h"
#include "config/settings.h"
#include "editor/area_picker.h"
#include "editor/commands/find_text.h"
#include "editor/dialogs.h"
#include "editor/editor_metrics.h"
#include "editor/editor_screen.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "editor/listing/area_append.h"
#include "editor/listing/file_paths.h"
#include "editor/listing/listing.h"
#include "host/files/dir_search.h"
#include "host/files/dos_case.h"
#include "host/files/file_copy.h"
#include "host/files/file_replace.h"
#include "host/files/paths.h"
#include "host/screen/keyboard.h"
#include "runtime/run_state.h"
#include "term/diagnostics.h"
#include "term/display.h"
#include "term/screen_text.h"
#include "text/message_numbers.h"

namespace tk {

namespace {

bool copy_file_asking(const std::string& from, const std::string& to, const ListingLine& line,
                      AreaAppender* destination, bool ask_first);

constexpr std::size_t COPY_BUFFER = 0xFF00;
constexpr int CTRL_C = 3, CTRL_E = 5, CTRL_R = 18, CTRL_W = 23, CTRL_X = 24, CTRL_Z = 26;

void show_copy_move_help(EditorSession& session) {
    const char* a = settings().menu_select.text();
    const char* b = settings().menu_text.text();
    const int first = session.metrics.page + 4;
    display().move_clear_eol(first, 0);
    screen_print(" %s-%s) Up            %s+%s) Down           ", a, b, a, b);
    screen_print(" %s>%s) PageDown      %s<%s) PageUp", a, b, a, b);
    display().move_clear_eol(first + 1, 0);
    screen_print(" %sF%s)ind/Locate     %sA%s)cross Areas     ", a, b, a, b);
    screen_print(" %sT%s)agged lines    %sJ%s)ump to line ", a, b, a, b);
    display().move_clear_eol(first + 2, 0);
    screen_print(" %s<CR>%s to end or pick area           ", a, b);
    screen_print(" %sESC%s oops, I changed my mind", a, b);
    for (int r = first + 3; r <= screen().last_row; ++r)
        display().move_clear_eol(r, 0);
}

// The editor's navigation keys (the decoded keys the command loop takes); false for any
// other key.
bool navigate(EditorSession& session, int key) {
    switch (key) {
        case '-':
        case '8':
        case '_':
        case CTRL_E:
        case host::KEY_UP:
            line_up(session);
            return true;
        case '+':
        case '2':
        case '=':
        case CTRL_X:
        case host::KEY_DOWN:
            line_down(session);
            return true;
        case '<':
        case ',':
        case '9':
        case CTRL_R:
        case host::KEY_PGUP:
            page_up(session);
            return true;
        case '>':
        case '.':
        case '3':
        case CTRL_C:
        case host::KEY_PGDN:
            page_down(session);
            return true;
        case '7':
        case CTRL_W:
        case host::KEY_HOME:
            go_top(session);
            return true;
        case '1':
        case CTRL_Z:
        case host::KEY_END:
            go_bottom(session);
            return true;
        default:
            return false;
    }
}

// Reads keys until Enter (true) or ESC (false).
bool choose(EditorSession& session) {
    EditorState& ed = session.editor;
    for (;;) {
        const int key = host::lower_key(display().get_key());
        if (key == '\r') return true;
        if (key == host::KEY_ESC) return false;
        if (navigate(session, key)) {
        } else if (key == '#' || key == 'a') {
            if (settings().has(RIGHT_AREA)) {
                ed.mode ^= MODE_TO_AREA;
            } else {
                errno = 0;
                report_message(MSG_NOT_AUTHORIZED);
            }
            show_status(session);
        } else if (key == 't') {
            ed.mode ^= MODE_TAGGED;
            show_status(session);
        } else if (key == 'f') {
            find_text(session);
        } else if (key == 'j') {
            jump_to_line(session);
        }
        show_line_number(session);
    }
}

void end_command(EditorSession& session) {
    session.editor.mode = 0;
    session.editor.copy_move_help = nullptr;
    show_status(session);
}

// The file of a line, reported when its name must not reach the disk.
std::string source_path(EditorSession& session, const ListingLine& line) {
    std::string path = line_file_path(line, *session.editor.area);
    if (path.empty()) {
        errno = EINVAL;
        report_message(MSG_UNABLE_TO_OPEN_FILE, {line.name.c_str()});
    } else if (!caller_may_reach(path)) {
        errno = EACCES;
        report_message(MSG_UNABLE_TO_OPEN_FILE, {path.c_str()});
        path.clear();
    }
    return path;
}

bool moving(EditorSession& session) {
    return (session.editor.mode & MODE_MOVE) != 0;
}

// Appends line `index` to the destination; true when it is there now.
bool append_line(EditorSession& session, AreaAppender& destination, int index) {
    return destination.append(session.listing.line_at(index));
}

// A file entry that was moved but could not be listed in the destination: its line stays
// (with its description), showing the file as gone from this area.
void keep_as_missing(EditorSession& session, int index) {
    ListingLine& line = session.listing.line_at(index);
    line.flags |= LINE_MISSING;
    line.size = 0;
    line.file_date = 0;
}

// A file renamed into the destination that could not be listed there goes back where its
// line says; when that fails, or when it replaced a file there (whose entry now lists it),
// it stays and its line here shows it gone. Either way the prompt row says which.
void undo_move(EditorSession& session, const std::string& from, const std::string& to, int index,
               bool replaced) {
    const std::string name = session.listing.line_at(index).name;
    if (!replaced && host::dos_rename(to, from)) {
        errno = 0;
        error_line(name.c_str(), "is back in its folder: the destination could not list it", 0);
        return;
    }
    keep_as_missing(session, index);
    errno = 0;
    error_line(to.c_str(), "stays there: it could not be listed or put back", 0);
}

enum class Renamed { done, failed, other_filesystem };

// Renames the file into the destination folder, replacing the destination when the
// operator agreed. `failed` is reported; `other_filesystem`: the folders turned out to be
// on different filesystems, and nothing was done.
Renamed rename_into(const std::string& from, const std::string& to, bool replace) {
    if (replace ? host::dos_replace(from, to) : host::dos_rename(from, to)) return Renamed::done;
    if (errno == EXDEV) return Renamed::other_filesystem;
    report_message(MSG_UNABLE_TO_RENAME, {from.c_str(), to.c_str()});
    return Renamed::failed;
}

// `asked`: the operator has already agreed to overwrite (a rename that turned out to
// cross filesystems).
Transfer copy_and_transfer(EditorSession& session, AreaAppender& destination, int index,
                           const std::string& from, const std::string& to, bool asked = false) {
    const bool was_there =
        destination.existing_file(session.listing.line_at(index).name).has_value();
    if (!copy_file_asking(from, to, session.listing.line_at(index), &destination, !asked))
        return Transfer::failed;
    destination.file_arrived(session.listing.line_at(index).name);
    if (!append_line(session, destination, index)) {
        // The copy is listed nowhere: it goes again (a file it replaced keeps its entry
        // there); the file stays where its line says.
        if (!was_there && moving(session) && host::dos_delete(to)) {
            errno = 0;
            error_line(session.listing.line_at(index).name.c_str(),
                       "stays in its folder: the destination could not list it", 0);
        }
        return Transfer::failed;
    }
    if (!moving(session)) return Transfer::kept;
    if (!host::dos_delete(from)) {
        report_message(MSG_UNABLE_TO_DELETE, {from.c_str()});
        return Transfer::failed;
    }
    return Transfer::moved;
}

}  // namespace

int confirm_overwrite(const std::string& from, const std::string& to, const ListingLine& line,
                      AreaAppender* destination) {
    std::optional<host::DirEntry> existing;
    if (destination) {
        existing = destination->existing_file(line.name);
    } else {
        std::vector<host::DirEntry> found = host::find_files(to, 0);
        if (!found.empty()) existing = found.front();
    }
    if (!existing) return 0;
    const int prompt = run_state().prompt_row;
    display().move_clear_eol(prompt - 2, 0);
    screen_print("%s%s %6ld %s", colour_code(0x0C).c_str(), data_view(from).c_str(),
                 static_cast<long>(line.size), date_text(line.file_date).c_str());
    display().move_clear_eol(prompt - 1, 0);
    screen_print("%s %6ld %s", data_view(to).c_str(), static_cast<long>(existing->size),
                 date_text(existing->date).c_str());
    screen_print("%s", colour_code(0x03).c_str());
    int answer = ask(MSG_FILE_EXISTS, 'c', prompt, 35, 1);
    for (int r = prompt - 2; r <= prompt; ++r)
        display().move_clear_eol(r, 0);
    return answer == '\r' ? 'Y' : answer;
}

bool copy_file(const std::string& from, const std::string& to, const ListingLine& line,
               AreaAppender* destination) {
    return copy_file_asking(from, to, line, destination, true);
}

namespace {

bool copy_file_asking(const std::string& from, const std::string& to, const ListingLine& line,
                      AreaAppender* destination, bool ask_first) {
    const std::string to_dir(host::split_path(to).dir);
    const long long free = host::free_space(to_dir.empty() ? to : to_dir);
    if (free < 0) {
        error_line(to.c_str(), std::strerror(errno), 0);
        return false;
    }
    // Cancelling the question keeps the destination as well.
    const int answer = ask_first ? confirm_overwrite(from, to, line, destination) : 'Y';
    if (answer == 'N' || answer == -1) return false;
    host::FileCopy copy;
    if (!copy.open_source(from) || !caller_may_reach_open(copy.source_descriptor())) {
        if (copy.source_descriptor() >= 0) errno = EACCES;
        report_message(MSG_UNABLE_TO_OPEN_FILE, {from.c_str()});
        return false;
    }
    const long long length = copy.source_length();
    if (length < 0) {
        report_message(MSG_CANT_GET_LENGTH, {from.c_str()});
        return false;
    }
    if (free < length) {
        errno = 0;
        report_message(MSG_NO_DISK_SPACE);
        return false;
    }
    if (!copy.create_target(to)) {
        report_message(MSG_UNABLE_TO_CREATE_FILE, {to.c_str()});
        return false;
    }
    std::vector<char> buffer(
        static_cast<std::size_t>(std::max<long long>(1, std::min<long long>(length, COPY_BUFFER))));
    display().move_clear_eol(run_state().prompt_row, 0);
    screen_print("Copying %s TO %s", data_view(from).c_str(), data_view(to).c_str());
    for (;;) {
        const long n = copy.read(buffer.data(), buffer.size());
        if (n == 0) break;
        if (n < 0) {
            report_message(MSG_READ_ERROR, {from.c_str()});
            return false;
        }
        if (!copy.write(buffer.data(), static_cast<std::size_t>(n))) {
            report_message(MSG_WRITE_ERROR, {to.c_str()});
            return false;
        }
    }
    if (!copy.commit()) {
        report_message(MSG_WRITE_ERROR, {to.c_str()});
        return false;
    }
    display().move_clear_eol(run_state().prompt_row, 0);
    return true;
}

}  // namespace

Transfer transfer_file(EditorSession& session, AreaAppender& destination, int index) {
    const ListingLine& line = session.listing.line_at(index);
    const std::string from = source_path(session, line);
    if (from.empty()) return Transfer::failed;
    const std::string to = join_dos_path(destination.area().directory, line.name);
    if (moving(session)) session.listing.mark_changed();
    if (moving(session) && destination.same_drive_as(line_directory(line, *session.editor.area))) {
        const int answer = confirm_overwrite(from, to, line, &destination);
        if (answer == 'N' || answer == -1) return Transfer::kept;
        // Only Y replaces; another answer renames, which refuses the existing file.
        const Renamed renamed = rename_into(from, to, answer == 'Y');
        if (renamed == Renamed::other_filesystem)
            return copy_and_transfer(session, destination, index, from, to, answer == 'Y');
        if (renamed == Renamed::failed) return Transfer::failed;
        destination.file_arrived(line.name);
        if (!append_line(session, destination, index)) {
            undo_move(session, from, to, index, answer == 'Y');
            return Transfer::failed;
        }
        return Transfer::moved;
    }
    return copy_and_transfer(session, destination, index, from, to);
}

void move_line(EditorSession& session, int index) {
    Listing& lines = session.listing;
    EditorState& ed = session.editor;
    if (index == ed.current || index < 0 || index >= lines.count()) return;
    if (index == ed.current - 1) ++ed.current;
    if (ed.current > lines.count()) return;
    // The line goes before the line that is current now; past the end it goes last.
    const ListingLine* before = ed.current < lines.count() ? &lines.line_at(ed.current) : nullptr;
    std::unique_ptr<ListingLine> moved = lines.detach_line(index);
    int at = lines.count();
    if (before) at = index < ed.current ? ed.current - 1 : ed.current;
    lines.attach_line(at, std::move(moved));
}

namespace {

// A copy of `source` for the area being edited (the source's tag is gone first).
std::unique_ptr<ListingLine> copy_of(EditorSession& session, ListingLine& source) {
    source.flags &= ~LINE_TAGGED;
    auto copy = std::make_unique<ListingLine>();
    copy->name = source.name;
    copy->file_date = source.file_date;
    copy->description = source.description;
    copy->size = source.size;
    copy->flags = source.flags;
    // What a database record holds of the file besides: the copy names the same file (in
    // the same folder) and saves with its time and uploader. FILES.BBS lines have none.
    copy->file_time = source.file_time;
    copy->alternate_path = source.alternate_path;
    copy->uploader = source.uploader;
    copy->upload_date = source.upload_date;
    copy->upload_time = source.upload_time;
    copy->area = static_cast<std::int16_t>(session.editor.area ? session.editor.area->number : 0);
    copy->privilege = session.editor.area ? session.editor.area->privilege : 0;
    copy->locks = session.editor.area ? session.editor.area->locks : 0;
    return copy;
}

}  // namespace

void copy_line(EditorSession& session, int index) {
    Listing& lines = session.listing;
    std::unique_ptr<ListingLine> copy = copy_of(session, lines.line_at(index));
    const int at = std::clamp(session.editor.current, 0, lines.count());
    lines.attach_line(at, std::move(copy));
}

namespace {

void to_area(EditorSession& session) {
    EditorState& ed = session.editor;
    const int number = pick_area(session);
    Area* area = find_area(number);
    if (number == -1 || !area || area == ed.area || area->directory.empty()) return;
    AreaAppender destination(session, *area);
    Listing& lines = session.listing;
    if (!(ed.mode & MODE_TAGGED)) {
        if (!has_current_line(session)) return;
        const ListingLine& line = lines.line_at(ed.current);
        if (line.file_present()) {
            if (transfer_file(session, destination, ed.current) == Transfer::moved)
                lines.delete_lines(ed.current, 1);
        } else if (line.is_comment() && append_line(session, destination, ed.current) &&
                   moving(session)) {
            lines.mark_changed();
            lines.delete_lines(ed.current, 1);
        }
        return;
    }
    // The lines that went are taken out together once every tagged line is done, so the
    // indexes stay those of the listing as it was.
    std::vector<char> gone(static_cast<std::size_t>(lines.count()), 0);
    bool any_gone = false;
    for (int i = 0; i < lines.count(); ++i) {
        const ListingLine& line = lines.line_at(i);
        if (!line.has(LINE_TAGGED)) continue;
        bool went = false;
        if (line.file_present()) {
            went = transfer_file(session, destination, i) == Transfer::moved;
        } else if (line.is_comment()) {
            went = append_line(session, destination, i) && moving(session);
            if (went) lines.mark_changed();
        } else {
            continue;  // missing and wildcard entries keep their tag
        }
        // A line that stayed (copied, declined or failed) loses its tag.
        if (went)
            gone[static_cast<std::size_t>(i)] = 1;
        else
            lines.line_at(i).flags &= ~LINE_TAGGED;
        any_gone = any_gone || went;
    }
    if (any_gone) lines.remove_lines(gone);
}

// The tagged lines moved within the area, where moving them one at a time in listing order
// would leave them: each goes just before the line that was current, so they keep their
// order; a line directly above that line goes below it instead, and the line after it is
// the one the rest go before. The moves are made on links between the lines and the listing
// put in its new order once.
void move_tagged(EditorSession& session) {
    Listing& lines = session.listing;
    EditorState& ed = session.editor;
    const int n = lines.count();
    const int end = n, head = n + 1;  // the links' ends: past the last line, before the first
    std::vector<int> next(static_cast<std::size_t>(n) + 2), prev(next.size());
    auto link = [&](int a, int b) {
        next[static_cast<std::size_t>(a)] = b;
        prev[static_cast<std::size_t>(b)] = a;
    };
    link(head, n > 0 ? 0 : end);
    for (int i = 0; i < n; ++i)
        link(i, i + 1);
    // Past the end by more than one line nothing moves (the tags still go).
    int target = std::max(ed.current, 0);
    bool nothing_moves = target > n;
    for (int x = next[static_cast<std::size_t>(head)]; x != end;) {
        const int after = next[static_cast<std::size_t>(x)];
        ListingLine& line = lines.line_at(x);
        if (line.has(LINE_TAGGED)) {
            line.flags &= ~LINE_TAGGED;
            if (!nothing_moves && x != target && after == target) {
                if (target == end)
                    nothing_moves = true;  // the last line with no line after it to go before
                else
                    target = next[static_cast<std::size_t>(target)];
            }
            if (!nothing_moves && x != target) {
                link(prev[static_cast<std::size_t>(x)], after);
                link(prev[static_cast<std::size_t>(target)], x);
                link(x, target);
            }
        }
        x = after;
    }
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(n));
    for (int x = next[static_cast<std::size_t>(head)]; x != end;
         x = next[static_cast<std::size_t>(x)]) {
        if (x == target) ed.current = static_cast<int>(order.size());
        order.push_back(x);
    }
    // A tagged last line directly above the end stays, and the current line is one past
    // the end (the window puts it back on the last line).
    if (target == end) ed.current = nothing_moves ? n + 1 : n;
    lines.reorder(order);
}

// Copies of the tagged lines, in their order, just before the current line.
void copy_tagged(EditorSession& session) {
    Listing& lines = session.listing;
    EditorState& ed = session.editor;
    std::vector<std::unique_ptr<ListingLine>> copies;
    for (int i = 0; i < lines.count(); ++i) {
        ListingLine& line = lines.line_at(i);
        if (line.has(LINE_TAGGED)) copies.push_back(copy_of(session, line));
    }
    const int at = std::max(ed.current, 0);
    ed.current = at + static_cast<int>(copies.size());
    lines.insert_lines(at, std::move(copies));
}

void within_area(EditorSession& session, int start_line) {
    EditorState& ed = session.editor;
    Listing& lines = session.listing;
    if (!(ed.mode & MODE_TAGGED)) {
        if (ed.mode & MODE_MOVE)
            move_line(session, start_line);
        else if (start_line >= 0 && start_line < lines.count())
            copy_line(session, start_line);
        lines.mark_changed();
        return;
    }
    if (ed.mode & MODE_MOVE)
        move_tagged(session);
    else
        copy_tagged(session);
    lines.mark_changed();
}

}  // namespace

void copy_move(EditorSession& session) {
    EditorState& ed = session.editor;
    const int start_line = ed.current;
    ed.copy_move_help = show_copy_move_help;
    show_status(session);
    show_copy_move_help(session);
    if (!choose(session)) {
        end_command(session);
        show_help(session);
        return;
    }
    if (ed.mode & MODE_TO_AREA)
        to_area(session);
    else
        within_area(session, start_line);
    end_command(session);
    recentre(session);
    show_help(session);
}

void copy_command(EditorSession& session) {
    session.editor.mode = MODE_COPY;
    copy_move(session);
}

void move_command(EditorSession& session) {
    session.editor.mode = MODE_MOVE;
    copy_move(session);
}

}  // namespace tk
