// The area picker that begins the editing of each area.
#pragma once

namespace tk {

struct EditorSession;

struct Area;

// True when the operator's level reaches the area's: the picker shows it and an area fixed
// for the run may be opened.
bool may_see_area(const Area& area);

// Shows the areas the operator may edit and asks for one: its number, a number that no
// area has (the caller asks again), or -1 to quit. Ends the program with exit code 2 when
// there is no area to show.
int pick_area(EditorSession& session);

}  // namespace tk
