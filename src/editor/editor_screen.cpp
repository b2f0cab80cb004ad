/*
 * Draws the editor's screen and moves the current line through it. The movement functions change
 * top, bottom, row and current in the session's editor state, then repaint through show_line or
 * show_window. They keep row equal to current - top + 1, counted from 1, and bottom at most one
 * page below top. State has to be changed before drawing, because show_line highlights whichever
 * index equals current at that moment.
 */
#include "editor/editor_screen.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "areas/area.h"
#include "config/settings.h"
#include "editor/dialogs.h"
#include "editor/editor_metrics.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "editor/listing/listing.h"
#include "runtime/run_state.h"
#include "term/display.h"
#include "term/screen_text.h"
#include "text/dates.h"
#include "text/message_numbers.h"

namespace tk {

namespace {

constexpr unsigned char TAG_MARK = 175;

int last_index(EditorSession& session) {
    return session.listing.count() - 1;
}
int page(EditorSession& session) {
    return session.metrics.page;
}

// Builds a line of coloured text; with highlight on every colour gets a blue background.
class Painter {
  public:
    explicit Painter(bool highlight) : highlight_(highlight) {}
    Painter& colour(std::uint8_t attr) {
        // Adds the background bit and keeps the text colour: 0x03 becomes 0x13.
        text_ += colour_code(highlight_ ? attr | 0x10 : attr);
        return *this;
    }
    Painter& add(const std::string& s) {
        text_ += s;
        return *this;
    }
    Painter& add(char c) {
        text_ += c;
        return *this;
    }
    // Goes through "%s" so that a percent sign in a description is not taken as a format. Emptying
    // the text lets show_line use one painter for both parts of a row.
    void print() {
        screen_print("%s", text_.c_str());
        text_.clear();
    }

  private:
    bool highlight_;
    std::string text_;
};

std::string shown_text(const std::string& text) {
    // Only the first line of a description is shown; without a line feed find gives npos and
    // substr takes the whole text.
    std::string s = text.substr(0, text.find('\n'));
    if (s.size() > static_cast<std::size_t>(screen().last_col)) s.resize(screen().last_col);
    return s;
}

}  // namespace

std::string date_text(std::uint16_t dos_date) {
    const char* text = file_date_text(dos_date, settings().date_format.c_str());
    return text ? text : "";
}

bool has_current_line(EditorSession& session) {
    return session.editor.current >= 0 && session.editor.current < session.listing.count();
}

void show_status(EditorSession& session) {
    const EditorState& ed = session.editor;
    std::string mode;
    // Copy and move win over the edit modes. MODE_COPY with MODE_TAGGED alone gives " COPY TAGGED
    // IN AREA ".
    if (ed.mode & (MODE_COPY | MODE_MOVE)) {
        mode = ed.mode & MODE_COPY ? " COPY " : " MOVE ";
        mode += ed.mode & MODE_TAGGED ? "TAGGED " : "ONE ";
        mode += ed.mode & MODE_TO_AREA ? "TO AREA " : "IN AREA ";
    } else if (ed.mode & (MODE_EDIT | MODE_RENAME)) {
        mode = ed.mode & MODE_INSERT ? " INSERT" : " OVER WRITE";
    }
    display().move_clear_eol(0, 0);
    const unsigned number = ed.area ? ed.area->number : 0;
    const std::string name(ed.area ? ed.area->short_name() : std::string_view());
    screen_print("%s   Area: %s%5u  ", colour_code(0x0A).c_str(), colour_code(0x0C).c_str(),
                 number);
    screen_print("%s%-22s", colour_code(0x0B).c_str(), name.c_str());
    screen_print("%s Line: %s%3d      ", colour_code(0x0A).c_str(), colour_code(0x0C).c_str(),
                 ed.current);
    if (!mode.empty() && !(ed.mode & MODE_FIND))
        screen_print("%s%-20s", settings().status_bar.text(), mode.c_str());
}

void show_line_number(EditorSession& session) {
    // Column 45 follows from show_status: 9 characters of label, 5 of area number, 2 spaces, 22 of
    // name and 7 of " Line: ". A change to those widths has to be made here too.
    display().move_to(0, 45);
    screen_print("%s%3d", colour_code(0x0C).c_str(), session.editor.current);
}

void show_line(EditorSession& session, int index, int window_line) {
    const int row = window_line + 1;
    display().move_clear_eol(row, 0);
    screen().cur_row = static_cast<std::int16_t>(row);
    screen().cur_col = 0;
    const ListingLine& line = session.listing.line_at(index);
    Painter p(index == session.editor.current);
    const char mark = line.has(LINE_TAGGED) ? static_cast<char>(TAG_MARK) : ' ';

    // The line ends in plain 0x03 even when highlighted, so that a later clear to the end
    // of a row (ANSI, AVATAR) does not paint it blue.
    if (line.is_comment()) {
        p.colour(0x0F).add(mark).add(data_text(
            fit(shown_text(line.description.str()), screen().last_col), screen().last_col));
        p.print();
        screen_print("%s", colour_code(0x03).c_str());
        return;
    }
    const std::string& date_format = settings().date_format;
    // Width of the size with its space, plus the date and its space: 17 for a date format of 8
    // characters. The words for missing and wildcard entries are fitted to it, so the mark after
    // them keeps its column.
    const int size_date_width = 8 + (date_format.empty() ? 0 : int(date_format.size()) + 1);
    p.colour(0x03).add(mark).colour(0x0E).add(
        data_text(fit(line.name.substr(0, LINE_NAME_WIDTH), 12), 12) + ' ');
    if (line.has(LINE_MISSING | LINE_WILDCARD)) {
        const bool wild = line.has(LINE_WILDCARD);
        std::string word = date_format.empty() ? "" : wild ? "    " : "     ";
        word += wild ? "WILDCARD" : "MISSING";
        p.colour(0x0C).add(fit(word, size_date_width));
    } else {
        char size[16];
        std::snprintf(size, sizeof size, "%7ld ", static_cast<long>(line.size));
        p.colour(0x05).add(size);
        if (!date_format.empty()) p.colour(0x02).add(date_text(line.file_date) + ' ');
    }
    // One column serves both marks, and '@' wins when a matched line also has an alternate path.
    if (!line.alternate_path.empty())
        p.colour(0x06).add('@');
    else if (line.has(LINE_MATCH))
        p.colour(0x0C).add('*');
    else
        p.colour(0x03).add(' ');
    p.print();

    // Without a date the part before ends at column 22 while the description starts at 24, so the
    // cursor must be placed and cannot just run on.
    display().move_to(row, session.metrics.description_column);
    const bool orphan = line.has(LINE_ORPHAN);
    const int width = session.metrics.description_width;
    p.colour(orphan ? 0x0C : 0x03)
        .add(data_text(fit(orphan ? "ORPHAN" : shown_text(line.description.str()), width), width));
    p.print();
    screen_print("%s", colour_code(0x03).c_str());
}

void show_window(EditorSession& session, int top, int bottom) {
    show_status(session);
    int k = 1;
    for (int i = top; i <= bottom; ++i)
        show_line(session, i, k++);
    // Clears what a longer listing left behind. With page 13 and five lines shown, k runs from 6
    // to 14 and rows 7 to 15 are cleared.
    for (; k <= page(session) + 1; ++k)
        display().move_clear_eol(k + 1, 0);
}

// The first four help rows: two texts each, with three key letters apiece.
constexpr const char* HELP_ROWS[4][2] = {
    {" %s-%s) Up       %s+%s) Down      %s<%s) PageUp   ",
     " %s>%s) PageDown %sJ%s)ump       %sE%s)dit Descrp."},
    {" %sT%s)ag/untag  %sU%s)ntag all   %sA%s)dopt/Aban.",
     " %sG%s)rab All   %sS%s)ort       %sF%s)ind/Locate "},
    {" %sD%s)elete     %sK%s)ill Tagged %sI%s)nsert     ",
     " %sC%s)opy       %sM%s)ove       %sR%s)ename/wildcard"},
    {" %sV%s)iew ARC   %sL%s)ist Text   %sB%s) Date     ",
     " %sW%s)Raw Dir   %sQ%s)uit/Save  %sESC%s)Don't save"},
};

void show_help(EditorSession& session) {
    const char* a = settings().menu_select.text();
    const char* b = settings().menu_text.text();
    // With page 13 help starts on row 17, one free row below the window's last line on row 15.
    const int first = page(session) + 4;
    for (int r = 0; r < 4; ++r) {
        display().move_clear_eol(first + r, 0);
        // Each text is itself the format, so every entry of HELP_ROWS must hold exactly six %s,
        // key colour and text colour in turn.
        for (const char* text : HELP_ROWS[r])
            screen_print(text, a, b, a, b, a, b);
    }
    display().move_clear_eol(first + 4, 0);
    screen_print(" %s\"%s) Ditto    %s?%s) Info      %s!%s) DOS shell", a, b, a, b, a, b);
    if (files_database_in_use()) screen_print(" %sX%s)tra file ", a, b);
    screen_print(" %sY%s) zap line %sZ%s)ap file", a, b, a, b);
    for (int r = first + 5; r <= screen().last_row; ++r)
        display().move_clear_eol(r, 0);
}

void clear_prompt_rows() {
    display().move_clear_eol(run_state().prompt_row - 1, 0);
    display().move_clear_eol(run_state().prompt_row, 0);
}

bool fit_screen_to_window(EditorSession& session) {
    // The function takes a last row, not a count of rows, hence the - 1.
    if (!follow_window_size(EDITOR_MIN_ROWS - 1)) return false;
    session.metrics = compute_screen_metrics(run_state(), screen().last_row, screen().last_col,
                                             settings().date_format);
    EditorState& ed = session.editor;
    // recentre needs row within the window to keep current at or above bottom. Top and bottom
    // still belong to the old page size here; recentre works them out anew.
    ed.row = std::clamp(ed.row, 1, session.metrics.page + 1);
    return true;
}

void go_top(EditorSession& session) {
    EditorState& ed = session.editor;
    ed.top = 0;
    // The smaller of the two keeps a short listing from being drawn past its end.
    ed.bottom = std::min(last_index(session), page(session));
    ed.row = 1;
    ed.current = 0;
    show_window(session, ed.top, ed.bottom);
}

void go_bottom(EditorSession& session) {
    // Row is left as it was; recentre finds the window running past the end and pulls it back.
    // With last 99, page 13 and row 1 it ends as 86 to 99 with row 14.
    session.editor.bottom = session.editor.current = last_index(session);
    recentre(session);
}

void line_down(EditorSession& session) {
    EditorState& ed = session.editor;
    if (ed.current >= last_index(session)) return;
    if (ed.current < ed.bottom) {
        ++ed.current;
        // Inside the window two lines are enough: the old one is drawn again without highlight, as
        // current has already moved, then the new one on the next row.
        show_line(session, ed.current - 1, ed.row);
        show_line(session, ed.current, ++ed.row);
    } else {
        ++ed.current;
        ed.bottom = ed.current;
        // The window slides by one line, so row stays on its last line and needs no change.
        ed.top = std::max(0, ed.current - page(session));
        show_window(session, ed.top, ed.bottom);
    }
}

void line_up(EditorSession& session) {
    EditorState& ed = session.editor;
    if (ed.current <= 0) return;
    if (ed.current > ed.top) {
        --ed.current;
        show_line(session, ed.current + 1, ed.row);
        show_line(session, ed.current, --ed.row);
    } else {
        --ed.current;
        ed.top = ed.current;
        // A listing shorter than the page is shown to its end; otherwise the window is a full page
        // from current.
        ed.bottom =
            last_index(session) < page(session) ? last_index(session) : ed.current + page(session);
        show_window(session, ed.top, ed.bottom);
    }
}

void page_down(EditorSession& session) {
    EditorState& ed = session.editor;
    const int last = last_index(session), p = page(session);
    // A page is one less than the window's lines, so one line stays in view: 0 to 13 becomes 13 to
    // 26. Top and current move together, which leaves row valid. When a full step would reach the
    // last line or pass it, the window ends there and the last line becomes current.
    if (p + ed.bottom < last) {
        ed.top += p;
        ed.bottom += p;
        ed.current += p;
    } else {
        ed.bottom = ed.current = last;
        ed.top = last < p ? 0 : last - p;
        ed.row = last < p ? last + 1 : p + 1;
    }
    show_window(session, ed.top, ed.bottom);
}

void page_up(EditorSession& session) {
    EditorState& ed = session.editor;
    const int p = page(session);
    if (p < ed.top) {
        ed.top -= p;
        ed.bottom -= p;
        ed.current -= p;
        show_window(session, ed.top, ed.bottom);
    } else {
        go_top(session);
    }
}

void recentre(EditorSession& session) {
    EditorState& ed = session.editor;
    const int last = last_index(session), p = page(session);
    // Keeps current on its screen row where the listing allows: current 50 on row 5 with page 13
    // gives 46 to 59. Current 3 on row 10 would start at -6, so the window becomes 0 to 13 and row
    // 4.
    ed.top = ed.current - ed.row + 1;
    ed.bottom = ed.top + p;
    if (ed.top < 0) {
        ed.top = 0;
        ed.bottom = p;
    }
    // Must follow the correction at the top, which may set bottom beyond a short listing.
    if (last < ed.bottom) {
        ed.bottom = last;
        ed.top = last < p ? 0 : last - p;
    }
    // Brings a current beyond the listing, such as a too high answer in jump_to_line, back to the
    // last line; row is worked out after it for that reason.
    if (ed.bottom < ed.current) ed.current = ed.bottom;
    ed.row = ed.current - ed.top + 1;
    show_window(session, ed.top, ed.bottom);
}

void jump_to_line(EditorSession& session) {
    const int answer = ask_line_number(session, MSG_JUMP_TO_LINE, run_state().prompt_row, 37);
    display().move_clear_eol(run_state().prompt_row, 0);
    if (answer < 0 || (answer == 0 && session.listing.count() < 2)) return;
    session.editor.current = answer;
    // Copy and move have a help text of their own, drawn through the session's function pointer.
    if ((session.editor.mode & (MODE_COPY | MODE_MOVE)) && session.editor.copy_move_help)
        session.editor.copy_move_help(session);
    else
        show_help(session);
    recentre(session);
}

}  // namespace tk
