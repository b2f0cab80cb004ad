#include "host/screen/plain_screen.h"

#include <cstdio>

#include "host/cp437.h"

namespace tk::host {

PlainScreen::PlainScreen(std::string* sink, int cols, int rows)
    : GridScreen(cols, rows, rows), sink_(sink) {}

PlainScreen::~PlainScreen() {
    if (!line_.empty() || sent_ > 0) end_line();
    if (!sink_) std::fflush(stdout);
}

void PlainScreen::write_out(const std::string& text) {
    if (sink_)
        *sink_ += text;
    else
        std::fwrite(text.data(), 1, text.size(), stdout);
}

void PlainScreen::emit(std::string_view cp437_text) {
    std::string out;
    for (char c : cp437_text)
        out += cp437_utf8(static_cast<std::uint8_t>(c));
    write_out(out);
}

void PlainScreen::end_line() {
    std::size_t end = line_.find_last_not_of(' ');
    end = end == std::string::npos ? 0 : end + 1;
    if (end > sent_) emit(std::string_view(line_).substr(sent_, end - sent_));
    write_out("\n");
    line_.clear();
    sent_ = 0;
    wrapped_ = 0;
}

void PlainScreen::put_cell(int row, int col, std::uint8_t ch, std::uint8_t attr) {
    if (row < 0 || row >= rows() || col < 0 || col >= cols()) return;
    GridScreen::put_cell(row, col, ch, attr);
    const bool continues = wrap_pending_ && col == 0 && row_ >= 0 && row == row_ + 1;
    wrap_pending_ = false;
    if (continues) {
        wrapped_ = line_.size();
        row_ = row;
    } else if (row != row_) {
        bool started = !line_.empty() || sent_ > 0;
        if (started) end_line();
        // rows skipped below the last one written are blank lines of the stream
        if (row_ >= 0 && (started || ended_))
            for (int r = row_ + 1; r < row; ++r)
                write_out("\n");
        row_ = row;
        ended_ = false;
    }
    std::size_t c = wrapped_ + static_cast<std::size_t>(col);
    if (c < sent_) {  // rewriting what went out already: a new line
        end_line();
        c = static_cast<std::size_t>(col);
    }
    if (line_.size() <= c) line_.resize(c + 1, ' ');
    line_[c] = static_cast<char>(ch ? ch : ' ');
    wrap_pending_ = col == cols() - 1;
}

void PlainScreen::set_cursor(int row, int col) {
    GridScreen::set_cursor(row, col);
    if (wrap_pending_ && !(col == 0 && row == row_ + 1)) wrap_pending_ = false;
}

void PlainScreen::scroll_up(int top, int left, int bottom, int right, int lines,
                            std::uint8_t attr) {
    GridScreen::scroll_up(top, left, bottom, right, lines, attr);
    int height = bottom - top + 1;
    if (lines <= 0 || lines >= height) {
        // the window is cleared: what was written stays in the stream, a new line begins
        if (!line_.empty() || sent_ > 0) end_line();
        row_ = 0;
        ended_ = false;
        wrap_pending_ = false;
    } else if (row_ >= top && row_ <= bottom) {
        row_ = row_ - lines >= top ? row_ - lines : -1;
    }
    if (row_ < 0) wrap_pending_ = false;
}

void PlainScreen::flush() {
    // A line the cursor has left is complete: its line end goes out with it, so that what
    // is written to the stream next (standard error, a note) starts on a line of its own.
    // (Not when the text only wrapped onto the next row: it goes on there.)
    if ((!line_.empty() || sent_ > 0) && cursor_row() != row_ && !wrap_pending_) {
        end_line();
        ended_ = true;
    }
    if (line_.size() > sent_) {
        emit(std::string_view(line_).substr(sent_));
        sent_ = line_.size();
    }
    if (!sink_) std::fflush(stdout);
}

void PlainScreen::leave() {
    if (!line_.empty() || sent_ > 0) {
        end_line();
        ended_ = true;
    }
    if (!sink_) std::fflush(stdout);
}

}  // namespace tk::host
