/*
 * Searches the listing for text typed at a prompt and moves the current line from match to match.
 * find_text upper-cases the input and picks one of two searches: a wildcard is matched against the
 * directory, other text against the lines themselves. Both put their matches through ask_match,
 * which moves the current line before it asks, and both hand a reverse answer to backward_walk.
 * The current line is thus the lasting result; find_text ignores the returned bool.
 */
#include "editor/commands/find_text.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "areas/area.h"
#include "config/settings.h"
#include "editor/dialogs.h"
#include "editor/editor_screen.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "editor/listing/file_paths.h"
#include "editor/listing/listing.h"
#include "host/files/dir_search.h"
#include "host/files/dos_case.h"
#include "runtime/run_state.h"
#include "term/diagnostics.h"
#include "term/display.h"
#include "term/line_editor.h"
#include "text/message_numbers.h"

namespace tk {

namespace {

constexpr std::size_t SEARCH_MAX = 20;
constexpr int ACCEPT = 0, REVERSE = 1, CONTINUE = 2;

std::string upper(std::string text) {
    for (char& c : text)
        c = host::to_upper(c);
    return text;
}

// `text` must already be upper case: the description is upper-cased for the comparison, while the
// name is compared as stored. Empty text matches every line.
bool text_matches(const ListingLine& line, const std::string& text) {
    return line.name.find(text) != std::string::npos ||
           upper(line.description.str()).find(text) != std::string::npos;
}

// Asks about the matches before `from`, last first: true when one was accepted.
bool backward_walk(EditorSession& session, const std::vector<int>& earlier) {
    for (auto it = earlier.rbegin(); it != earlier.rend(); ++it) {
        const int answer = ask_match(session, *it);
        if (answer == ACCEPT) return true;
        if (answer == REVERSE) return false;
    }
    return false;
}

bool find_by_text(EditorSession& session, const std::string& text) {
    Listing& lines = session.listing;
    for (int i = 0; i < lines.count(); ++i) {
        if (!text_matches(lines.line_at(i), text)) continue;
        const int answer = ask_match(session, i);
        if (answer == ACCEPT) return true;
        if (answer != REVERSE) continue;
        std::vector<int> earlier;
        for (int k = 0; k < i; ++k)
            if (text_matches(lines.line_at(k), text)) earlier.push_back(k);
        if (backward_walk(session, earlier)) return true;
    }
    error_line(" No match found for: ", text.c_str(), 5);
    return false;
}

// `has_folder` false: the area has no directory (not found), so no file matches.
bool find_by_name(EditorSession& session, const std::string& pattern_path, bool has_folder) {
    // One directory read, and one pass over the listing for an index of its names.
    const std::vector<host::DirEntry> found =
        has_folder ? host::find_files(pattern_path, 0) : std::vector<host::DirEntry>{};
    // Holds each name's line indexes in ascending order, so duplicates are offered top down. A
    // directory name must equal the key exactly, case included.
    std::unordered_map<std::string, std::vector<int>> by_name;
    Listing& lines = session.listing;
    for (int i = 0; i < lines.count(); ++i) {
        const ListingLine& line = lines.line_at(i);
        if (!line.name.empty()) by_name[line.name].push_back(i);
    }
    for (const host::DirEntry& file : found) {
        auto it = by_name.find(file.name);
        if (it == by_name.end()) continue;
        const std::vector<int>& same = it->second;
        for (std::size_t k = 0; k < same.size(); ++k) {
            const int answer = ask_match(session, same[k]);
            if (answer == ACCEPT) return true;
            // Files come in directory order, so reverse goes back only over earlier lines with
            // this same name, not over other files already shown.
            if (answer == REVERSE &&
                backward_walk(session, std::vector<int>(same.begin(), same.begin() + k)))
                return true;
        }
    }
    error_line(" No more matches for ", pattern_path.c_str(), 3);
    return false;
}

}  // namespace

int ask_match(EditorSession& session, int index) {
    session.editor.current = index;
    recentre(session);
    display().move_clear_eol(run_state().prompt_row, 0);
    const int answer = ask(MSG_MATCH_FOUND, 'c', run_state().prompt_row, 60, 1);
    if (answer == 'C') return CONTINUE;
    if (answer == 'R') return REVERSE;
    // Any other answer accepts, which ends the search on this line.
    return ACCEPT;
}

void find_text(EditorSession& session) {
    EditorState& ed = session.editor;
    const int prompt = run_state().prompt_row;
    display().move_clear_eol(prompt, 10);
    screen_print("%sEnter string to match: ", settings().menu_text.text());
    // The bit stays set through both the prompt and the search, so an early return added below
    // would leave it on.
    ed.mode |= MODE_FIND;
    std::string text;
    TextField field;
    field.row = prompt;
    // The 23-character prompt starts at column 10, so input begins at 33.
    field.col = 33;
    field.attr = settings().edit_line.attr();
    edit_text(text, SEARCH_MAX, field);
    text = upper(text);
    // Without an area the directory is empty, and a wildcard search then reports no matches
    // without reading a directory.
    const std::string dir = ed.area ? ed.area->directory : std::string();
    if (text.find_first_of("*?") != std::string::npos)
        find_by_name(session, join_dos_path(dir, text), !dir.empty());
    else
        find_by_text(session, text);
    display().move_clear_eol(prompt, 0);
    ed.mode &= ~MODE_FIND;
    show_status(session);
}

}  // namespace tk
