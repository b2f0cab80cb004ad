#include "host/screen/terminal_screen.h"

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "host/cp437.h"
#include "host/screen/console.h"

namespace tk::host {
namespace {

// Output that waits longer than this is sent even when nobody reads a key, so that long
// runs without keys (lists, copies) show their progress.
constexpr std::int64_t kFlushIntervalNs = 40'000'000;

// The coarse monotonic clock (a few milliseconds fine): it is read at every cursor move and
// scroll, and costs a fraction of the exact clock.
std::int64_t coarse_now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

void append_number(std::string& out, int n) {
    out += std::to_string(n);
}

}  // namespace

std::string sgr_for_attribute(std::uint8_t attr) {
    return sgr_for(attr, ColourDepth::full);
}

TerminalScreen::TerminalScreen(int term_cols, int term_rows, std::string* sink, TerminalCaps caps)
    : GridScreen(std::max(term_cols, 80), std::max(term_rows, 25), term_rows),
      sink_(sink),
      term_cols_(term_cols),
      term_rows_(term_rows),
      last_flush_ns_(coarse_now_ns()),
      caps_(std::move(caps)) {
    set_window_rows(term_rows);
}

void TerminalScreen::put_cell(int row, int col, std::uint8_t ch, std::uint8_t attr) {
    GridScreen::put_cell(row, col, ch, attr);
    if (stream_) return stream_->put_cell(row, col, ch, attr);
    grid_changed_ = true;
}

void TerminalScreen::set_cursor(int row, int col) {
    GridScreen::set_cursor(row, col);
    if (stream_) return stream_->set_cursor(row, col);
    flush_if_due();
}

void TerminalScreen::scroll_up(int top, int left, int bottom, int right, int lines,
                               std::uint8_t attr) {
    GridScreen::scroll_up(top, left, bottom, right, lines, attr);
    if (stream_) return stream_->scroll_up(top, left, bottom, right, lines, attr);
    grid_changed_ = true;
    flush_if_due();
}

bool TerminalScreen::set_rows(int rows) {
    if (!GridScreen::set_rows(rows)) return false;
    invalidate();
    return true;
}

void TerminalScreen::bell() {
    GridScreen::bell();
    ++bells_due_;
}

void TerminalScreen::invalidate() {
    full_redraw_ = true;
}

void TerminalScreen::resize_terminal(int term_cols, int term_rows) {
    term_cols_ = term_cols;
    term_rows_ = term_rows;
    set_max_rows(term_rows);
    set_window_rows(term_rows);
    invalidate();
}

void TerminalScreen::flush_if_due() {
    if (coarse_now_ns() - last_flush_ns_ >= kFlushIntervalNs) flush();
}

void TerminalScreen::flush() {
    if (stream_) return stream_->flush();
    if (!sink_ && console_take_redraw()) {
        int c = 0, r = 0;
        terminal_size(c, r);
        resize_terminal(c, r);
    }
    if (!sink_ && console_take_direct_output()) console_owns_terminal_ = true;
    // Once the grid changes again it is the screen's turn: all of it is drawn anew.
    if (console_owns_terminal_ && grid_changed_) {
        console_owns_terminal_ = false;
        invalidate();
    }
    std::string out;
    if (alternate_wanted_ && !on_alternate_ && !caps_.enter_alternate.empty()) {
        on_alternate_ = true;
        if (sink_)
            out += caps_.enter_alternate;
        else
            console_alternate_begin(caps_.enter_alternate, caps_.exit_alternate);
        invalidate();
    }
    if (console_owns_terminal_)
        render_cursor_visibility(out);
    else
        render(out);
    out.append(static_cast<std::size_t>(bells_due_), '\a');
    bells_due_ = 0;
    grid_changed_ = false;
    last_flush_ns_ = coarse_now_ns();
    write_out(out);
}

void TerminalScreen::write_out(const std::string& out) {
    if (out.empty()) return;
    if (sink_) {
        *sink_ += out;
    } else {
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
    }
}

void TerminalScreen::begin_alternate_screen() {
    alternate_wanted_ = true;
}

void TerminalScreen::leave() {
    if (stream_) return stream_->leave();
    std::string out = "\033[0m";
    term_attr_ = -1;
    if (on_alternate_) {
        // The shell's screen comes back as it was, with its cursor where it was.
        on_alternate_ = false;
        if (sink_) {
            out += caps_.exit_alternate;
        } else {
            write_out(out);
            out.clear();
            console_alternate_end();
        }
        term_cursor_visible_ = -1;
    } else {
        flush();
        move_below_picture(out);
    }
    set_terminal_cursor_visible(out, true);
    write_out(out);
    stream_ = std::make_unique<PlainScreen>(sink_, cols(), rows());
}

void TerminalScreen::move_below_picture(std::string& out) {
    if (console_owns_terminal_) {
        // Local ANSI output (a caller's screen echoed): where its picture ends is not known
        // here, so the line below the window's last row is made, the picture moving up.
        term_row_ = term_col_ = -1;
        move_terminal_cursor(out, term_rows_ - 1, 0);
        out += "\r\n";
        return;
    }
    const int vis_rows = std::min(rows(), term_rows_);
    const int vis_cols = std::min(cols(), term_cols_);
    int last = -1;
    const bool drawn = shown_.size() == static_cast<std::size_t>(rows()) * cols();
    for (int r = 0; drawn && r < vis_rows; ++r)
        for (int c = 0; c < vis_cols && last < r; ++c) {
            const Cell& cell = shown_[static_cast<std::size_t>(r) * cols() + c];
            if ((cell.ch != ' ' && cell.ch != 0) || (cell.attr & 0x70) != 0) last = r;
        }
    if (last + 1 < term_rows_) {
        move_terminal_cursor(out, last + 1, 0);
    } else {
        move_terminal_cursor(out, term_rows_ - 1, 0);
        out += "\r\n";  // the picture moves up a row to make room
    }
}

void TerminalScreen::move_terminal_cursor(std::string& out, int row, int col) {
    if (row == term_row_ && col == term_col_) return;
    out += "\033[";
    append_number(out, row + 1);
    out += ';';
    append_number(out, col + 1);
    out += 'H';
    term_row_ = row;
    term_col_ = col;
}

void TerminalScreen::render(std::string& out) {
    const int vis_rows = std::min(rows(), term_rows_);
    const int vis_cols = std::min(cols(), term_cols_);
    const std::size_t size = static_cast<std::size_t>(rows()) * cols();
    if (shown_.size() != size) {
        shown_.assign(size, Cell{});
        full_redraw_ = true;
    }
    if (full_redraw_) {
        out += "\033[0m\033[2J";
        if (caps_.line_glyphs == LineGlyphs::acs) out += caps_.enable_acs;
        term_row_ = term_col_ = term_attr_ = term_cursor_visible_ = -1;
    }
    bool hid_cursor = false;
    for (int r = 0; r < vis_rows; ++r) {
        for (int c = 0; c < vis_cols; ++c) {
            const Cell& want = at(r, c);
            Cell& have = shown_[static_cast<std::size_t>(r) * cols() + c];
            if (!full_redraw_ && want == have) continue;
            if (!hid_cursor && term_cursor_visible_ != 0) {
                out += "\033[?25l";  // no cursor flicker across the screen while drawing
                term_cursor_visible_ = 0;
            }
            hid_cursor = true;
            move_terminal_cursor(out, r, c);
            if (want.attr != term_attr_) {
                out += sgr_for(want.attr, caps_.colours);
                term_attr_ = want.attr;
            }
            const Glyph glyph = glyph_for(want.ch, caps_);
            if (glyph.acs != term_acs_) {
                out += glyph.acs ? caps_.enter_acs : caps_.exit_acs;
                term_acs_ = glyph.acs;
            }
            out += glyph.text;
            have = want;
            // After the last column the terminal waits to wrap: its cursor place is unsure.
            term_col_ = c + 1 < term_cols_ ? c + 1 : -1;
        }
    }
    full_redraw_ = false;
    if (term_acs_) {  // nothing else the terminal is sent is in the line characters
        out += caps_.exit_acs;
        term_acs_ = false;
    }
    const int row = cursor_row(), col = cursor_col();
    const bool visible =
        cursor_visible() && row >= 0 && row < vis_rows && col >= 0 && col < vis_cols;
    if (visible) move_terminal_cursor(out, row, col);
    set_terminal_cursor_visible(out, visible);
}

void TerminalScreen::set_terminal_cursor_visible(std::string& out, bool visible) {
    if (static_cast<int>(visible) == term_cursor_visible_) return;
    out += visible ? "\033[?25h" : "\033[?25l";
    term_cursor_visible_ = visible;
}

// The console wrote the terminal directly and the grid has not changed since (local ANSI):
// only the cursor's visibility, which the display sets on the local screen in every mode,
// is still the screen's.
void TerminalScreen::render_cursor_visibility(std::string& out) {
    set_terminal_cursor_visible(out, cursor_visible());
}

}  // namespace tk::host
