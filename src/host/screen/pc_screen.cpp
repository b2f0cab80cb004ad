/*
 * Holds the run's screen in one shared slot, where an installed screen takes precedence over the
 * run's own. pc_screen() builds the latter on first use, for a terminal or a plain stream;
 * flushing and leaving only look, and build nothing.
 */
#include "host/screen/pc_screen.h"

#include <memory>

#include "host/screen/console.h"
#include "host/screen/plain_screen.h"
#include "host/screen/terminal_caps.h"
#include "host/screen/terminal_screen.h"

namespace tk::host {
namespace {

struct ScreenSlot {
    PcScreen* installed = nullptr;
    std::unique_ptr<PcScreen> own;  // the run's screen, made when first asked for
};

ScreenSlot& slot() {
    static ScreenSlot s;
    return s;
}

}  // namespace

void reset_pc_screen() {
    // Destroys the run's own screen, so references to it from an earlier pc_screen() dangle; an
    // installed one is merely forgotten.
    slot() = ScreenSlot{};
}

namespace {

std::unique_ptr<PcScreen> make_run_screen() {
    // A terminal that cannot place its cursor (dumb) gets lines, as a file does.
    if (!stdout_is_terminal() || !terminal_caps().cursor_addressing)
        return std::make_unique<PlainScreen>();
    int cols = 0, rows = 0;
    terminal_size(cols, rows);
    return std::make_unique<TerminalScreen>(cols, rows, nullptr, terminal_caps());
}

PcScreen* existing_screen() {
    ScreenSlot& s = slot();
    return s.installed ? s.installed : s.own.get();
}

}  // namespace

std::string PcScreen::row_text(int row) const {
    std::string text;
    for (int c = 0; c < cols(); ++c)
        text += static_cast<char>(cell(row, c).ch);
    return text;
}

PcScreen& pc_screen() {
    ScreenSlot& s = slot();
    if (s.installed) return *s.installed;
    if (!s.own) s.own = make_run_screen();
    return *s.own;
}

PcScreen* install_pc_screen(PcScreen* screen) {
    PcScreen* previous = slot().installed;
    // Only the pointer changes: the run's own screen stays alive behind it and is used again once
    // null is installed.
    slot().installed = screen;
    return previous;
}

void flush_pc_screen() {
    if (PcScreen* s = existing_screen()) s->flush();
}

void begin_alternate_screen() {
    pc_screen().begin_alternate_screen();
}

bool leave_pc_screen() {
    PcScreen* s = existing_screen();
    if (!s) return false;
    // Asked before leave(), because TerminalScreen::leave() clears this state and the answer would
    // then be false.
    const bool hidden = s->on_alternate_screen();
    s->leave();
    return hidden;
}

}  // namespace tk::host
