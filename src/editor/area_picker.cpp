/*
 * Lets the operator choose the area to edit. One pass prints the permitted areas as a grid above
 * the prompt row, then a loop asks for a number until the answer can be handed back. The same test
 * decides what is printed and which existing area is accepted.
 */
#include "editor/area_picker.h"

#include <cstdio>
#include <string>

#include "areas/area.h"
#include "config/settings.h"
#include "editor/dialogs.h"
#include "editor/editor_screen.h"
#include "editor/editor_state.h"
#include "runtime/program_exit.h"
#include "runtime/run_state.h"
#include "term/display.h"
#include "text/message_numbers.h"

namespace tk {

namespace {

// The files database holds an area's entries whether or not its directory was found.
bool may_edit(const Area& area) {
    return (area.has(AREA_DIR_EXISTS) || files_database_in_use()) && may_see_area(area);
}

// Prints the areas in rows across the screen; the number of areas shown.
int show_areas() {
    // The number takes 3 or 5 columns and the name 12; with the blanks that makes 16 or 19, the
    // colour texts counting for nothing.
    const bool wide = settings().highest_area > 999;
    const int item_width = wide ? 19 : 16;
    const Settings& s = settings();
    int row = 0, col = 0, shown = 0;
    for (const Area& area : area_table()) {
        if (!may_edit(area)) continue;
        const std::string name(area.short_name());
        display().move_to(row, col);
        if (wide)
            screen_print("%s%5d %s%-12s ", s.menu_select.text(), area.number, s.menu_text.text(),
                         name.c_str());
        else
            screen_print("%s%3d%s%-12s ", s.menu_select.text(), area.number, s.menu_text.text(),
                         name.c_str());
        col += item_width;
        if (col + item_width - 1 > screen().last_col) {
            col = 0;
            // The grid ends above the prompt row. Areas beyond it are not printed, yet pick_area
            // still accepts their numbers.
            if (++row >= run_state().prompt_row) break;
        }
        ++shown;
    }
    return shown;
}

}  // namespace

bool may_see_area(const Area& area) {
    return area.privilege <= settings().operator_level;
}

int pick_area(EditorSession& session) {
    fit_screen_to_window(session);
    display().clear_screen();
    display().move_to(0, 0);
    if (show_areas() == 0) program_exit(EXIT_NO_PERMITTED_AREA);
    const int prompt = run_state().prompt_row;
    for (;;) {
        const int number = ask(MSG_WHICH_AREA, 'i', prompt, 40, 5);
        display().move_to(prompt, 40);
        // A negative answer or an unknown number leaves this null and is returned as typed; only
        // an existing area that may_edit refuses is asked for again.
        const Area* area = number < 0 ? nullptr : area_table().find(number);
        if (!area || may_edit(*area)) {
            display().clear_screen();
            return number;
        }
    }
}

}  // namespace tk
