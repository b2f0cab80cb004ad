#include "term/wait_enter.h"

#include "term/diagnostics.h"
#include "term/display.h"
#include "text/catalogue.h"
#include "text/message_numbers.h"

namespace tk {

void wait_enter() {
    const DiagnosticsContext& ctx = diagnostics();
    const std::int16_t saved_row = screen().cur_row;
    screen().cur_row = screen().last_row;
    // A terminal's cursor is not the printer's row: take it to the last row as well. A
    // caller's terminal always is one, also when its output is neither ANSI nor AVATAR.
    if (screen().active_flags & (DISP_ANSI | DISP_AVATAR | DISP_REMOTE))
        display().move_to(screen().last_row, 0);
    screen_print("\t%s%s%s", ctx.menu_select_colour.c_str(), msg_text(MSG_PRESS_ENTER),
                 ctx.menu_text_colour.c_str());
    display().get_key();
    display().move_clear_eol(screen().last_row, 0);
    screen().cur_row = saved_row;
}

}  // namespace tk
