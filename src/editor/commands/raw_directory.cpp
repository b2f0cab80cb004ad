/*
 * Asks for a directory and a name mask, reads the matching entries into a vector and prints them a
 * page at a time. The typed directory is first resolved against the area's; without a resolved
 * directory and a plain mask no search is made, and just the heading appears. The editor's window
 * and help are drawn again at the end, because the listing has taken over the screen.
 */
#include "editor/commands/raw_directory.h"

#include <cstdio>
#include <vector>

#include "areas/area.h"
#include "config/settings.h"
#include "editor/dialogs.h"
#include "editor/editor_screen.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "editor/listing/file_paths.h"
#include "editor/listing_break.h"
#include "host/files/dir_search.h"
#include "host/files/dos_case.h"
#include "host/files/path_confine.h"
#include "host/screen/keyboard.h"
#include "term/display.h"
#include "term/screen_text.h"
#include "term/wait_enter.h"
#include "text/dates.h"

namespace tk {

namespace {

// The directory may be typed with up to 259 - 13 - 1 = 245 characters, which leaves room for a
// separator and the longest mask.
constexpr std::size_t PATH_MAX_TYPED = 259, MASK_MAX = 13;

// A mask is a plain pattern of names: no separator, no drive, no "..".
bool plain_mask(const std::string& mask) {
    return mask.find_first_of("\\/:") == std::string::npos && mask.find("..") == std::string::npos;
}

// Reads a line with echo and no editing until Enter; keys beyond `max` are not taken.
std::string read_typed(std::size_t max) {
    std::string text;
    for (;;) {
        const int key = display().get_key();
        if (key == '\r' || key == '\n') return text;
        // Backspace lies below 0x20 and is ignored with the other control keys; codes above 0xFF
        // do not fit a character. At `max` the loop still waits for Enter.
        if (key < 0x20 || key > 0xFF || text.size() >= max) continue;
        text += static_cast<char>(key);
        display().put_char(key);
    }
}

void list_entries(const std::vector<host::DirEntry>& entries, int& listed) {
    ListingBreak brk;
    const char* date_format =
        settings().date_format.empty() ? "mm-dd-yy" : settings().date_format.c_str();
    int counter = 0, limit = screen().last_row - 3;
    for (const host::DirEntry& e : entries) {
        if (brk.requested()) break;
        screen_print("%s%-12s  ", colour_code(0x0E).c_str(), data_view(e.name).c_str());
        if (e.attr & host::ATTR_DIRECTORY)
            screen_print("<DIR>     ");
        else
            screen_print("%8ld  ", static_cast<long>(e.size));
        const char* date = file_date_text(e.date, date_format);
        // Copied before the time is formatted, so that the date does not depend on a pointer after
        // the next call. A null result prints as empty text, since %s must not be given null.
        const std::string date_copy = date ? date : "";
        const char* time = file_time_text(e.time);
        screen_print("%s  %s\n", date_copy.c_str(), time ? time : "");
        ++listed;
        ++counter;
        if (page_pause(counter, limit) == 0 || brk.requested()) break;
    }
}

}  // namespace

std::string raw_directory_path(const std::string& typed, const std::string& area_directory) {
    return host::directory_on_base_drive(typed, area_directory);
}

void raw_directory(EditorSession& session) {
    if (!settings().has(RIGHT_RAWDIR)) return;
    EditorState& ed = session.editor;
    display().clear_screen();
    screen_print("%sEnter directory name: ", colour_code(0x0E).c_str());
    const std::string typed = read_typed(PATH_MAX_TYPED - MASK_MAX - 1);
    screen_print("\nFile name mask (none=all): ");
    std::string mask = read_typed(MASK_MAX);
    if (mask.empty()) mask = "*.*";
    const std::string dir = raw_directory_path(typed, ed.area ? ed.area->directory : "");

    display().clear_screen();
    // An empty `dir` means that the typed directory could not be resolved, so the heading shows
    // what was typed.
    screen_print("\tdirectory: %s\n", dir.empty() ? typed.c_str() : dir.c_str());
    std::vector<host::DirEntry> entries;
    // The mask picks names in the folder shown; it never names another folder.
    if (!dir.empty() && plain_mask(mask))
        entries = host::find_files(join_dos_path(dir, mask), host::ATTR_DIRECTORY);
    if (entries.empty()) {
        wait_enter();
    } else {
        int listed = 0;
        list_entries(entries, listed);
        if (listed > 0) wait_enter();
    }
    display().clear_screen();
    show_window(session, ed.top, ed.bottom);
    show_help(session);
}

}  // namespace tk
