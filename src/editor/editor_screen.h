// The editor's screen: status bar, listing window, help lines, the drawing of one listing
// line, and the navigation commands that move the current line and scroll the window.
#pragma once
#include <cstdint>
#include <string>

namespace tk {

struct EditorSession;

void show_status(EditorSession& session);
void show_line_number(EditorSession& session);
void show_line(EditorSession& session, int index, int window_line);
void show_window(EditorSession& session, int top, int bottom);
void show_help(EditorSession& session);
// Clears the question rows (the prompt row and the row above it).
void clear_prompt_rows();

// Before a full redraw: when the local terminal window has changed size, lays the screen
// out again on the rows it has now (never fewer than EDITOR_MIN_ROWS). True when the layout
// changed; the window then keeps the current line on its row where it still fits.
bool fit_screen_to_window(EditorSession& session);

void go_top(EditorSession& session);
void go_bottom(EditorSession& session);
void line_up(EditorSession& session);
void line_down(EditorSession& session);
void page_up(EditorSession& session);
void page_down(EditorSession& session);
void recentre(EditorSession& session);
void jump_to_line(EditorSession& session);

// A DOS date in the editor's date format.
std::string date_text(std::uint16_t dos_date);

// True when the current line names a line of the listing.
bool has_current_line(EditorSession& session);

}  // namespace tk
