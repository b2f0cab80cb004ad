/*
 * Pages the current entry's file to the screen, then redraws the listing and help. view_text turns
 * the entry into a path, opens it and hands the reader to show_file, which prints line by line and
 * gives its running count to page_pause. A failed or refused open is told through errno, from
 * which the message is built.
 */
#include "editor/commands/text_view.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "areas/area.h"
#include "editor/dialogs.h"
#include "editor/editor_screen.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "editor/listing/file_paths.h"
#include "editor/listing/listing.h"
#include "editor/listing_break.h"
#include "host/files/text_file.h"
#include "term/diagnostics.h"
#include "term/display.h"
#include "term/screen_text.h"
#include "term/wait_enter.h"

namespace tk {

namespace {

// Longest part of a text line printed before page_pause gets a turn: 1000 bytes go out as 511 and
// 489, each part starting on a fresh row.
constexpr std::size_t READ_PIECE = 511;

// Letters, digits, punctuation marks, space and tab.
bool printable(unsigned char c) {
    return (c >= 0x20 && c <= 0x7E) || c == '\t';
}

// Prints the file; the number of screen lines printed.
int show_file(host::TextReader& in, const ListingBreak& brk) {
    const int width = screen().last_col + 1;
    // With a last row of 24 the limit is 21, so the pause comes once 22 or more rows are counted.
    // page_pause changes both variables.
    int counter = 0, limit = screen().last_row - 3, printed = 0;
    std::string text;
    while (!brk.requested() && in.read_line(text)) {
        std::string_view rest = text;
        bool stop = false;
        do {
            const std::string_view piece = rest.substr(0, READ_PIECE);
            rest.remove_prefix(piece.size());
            int column = 0;
            for (char c : piece) {
                display().put_char(shown_character(static_cast<unsigned char>(c)));
                if (++column == width) {
                    // A screen that wrapped by itself needs no line feed of its own.
                    if (screen().cur_col != 0) display().put_char('\n');
                    column = 0;
                    ++counter;
                    ++printed;
                }
            }
            if (column > 0) {
                display().put_char('\n');
                ++counter;
                ++printed;
            }
            stop = page_pause(counter, limit) == 0 || brk.requested();
        } while (!stop && !rest.empty());
        if (stop) break;
    }
    return printed;
}

}  // namespace

int shown_character(unsigned char c) {
    // Setting bit 7 turns ESC 0x1B into 0x9B and leaves bytes from 0x80 up unchanged.
    return printable(c) ? c : (c | 0x80);
}

void view_text(EditorSession& session) {
    EditorState& ed = session.editor;
    if (!has_current_line(session)) return;
    const ListingLine& line = session.listing.line_at(ed.current);
    if (!line.is_file() || line.has(LINE_MISSING)) return;
    const std::string path = line_file_path(line, *ed.area);
    display().clear_screen();
    {
        ListingBreak brk;
        host::TextReader in;
        bool opened = !path.empty() && in.open(path);
        // Asked of the open descriptor, so the answer concerns the very file that would be read.
        if (opened && !caller_may_reach_open(in.descriptor())) {
            opened = false;
            errno = EACCES;
        }
        if (!opened) {
            // No open was tried for an empty path, so errno must be given its value here.
            if (path.empty()) errno = EINVAL;
            const std::string why = std::string("Can't open (") + std::strerror(errno) + ")";
            error_line(why.c_str(), path.empty() ? line.name.c_str() : path.c_str(), 0);
        } else {
            screen_print("%s", colour_code(0x03).c_str());
            if (show_file(in, brk) > 0) wait_enter();
            in.close();
        }
    }
    display().clear_screen();
    show_window(session, ed.top, ed.bottom);
    show_help(session);
    session.listing.line_at(ed.current);
}

}  // namespace tk
