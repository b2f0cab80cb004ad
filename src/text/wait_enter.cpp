/*
 * Prompts with message 0x00CE on the screen's last row, takes one key of whatever kind, clears
 * that row and gives the caller's cursor row back.
 */
#include "text/wait_enter.h"

#include "term/display.h"
#include "text/catalogue.h"
#include "text/diagnostics.h"

namespace tk {

void wait_enter() {
    const DiagnosticsContext& ctx = diagnostics();
    const std::int16_t saved_row = screen().cur_row;
    screen().cur_row = screen().last_row;
    screen_print("\t%s%s%s", ctx.menu_select_colour.c_str(), msg_text(0x00CE),
                 ctx.menu_text_colour.c_str());
    display().get_key();
    display().move_clear_eol(screen().last_row, 0);
    screen().cur_row = saved_row;
}

}  // namespace tk
