/*
 * Edits a string in place, one key at a time, in a field that may be narrower than the text. Each
 * key changes the text or the cursor, then the sideways offset follows the cursor, and the whole
 * field is painted again. Keys and output go through the display driver. There is no copy to go
 * back to, so ESC keeps the changes just as Enter does.
 */
#include "term/line_editor.h"

#include <algorithm>

#include "host/screen/keyboard.h"
#include "term/display.h"
#include "term/screen_text.h"

namespace tk {

namespace {

using host::KEY_BACKSPACE, host::KEY_ENTER, host::KEY_ESC, host::KEY_TAB;
constexpr int CTRL_D = 4, CTRL_G = 7, CTRL_K = 11, CTRL_S = 19, CTRL_V = 22, CTRL_W = 23,
              CTRL_Y = 25, CTRL_Z = 26;
constexpr int SCROLL_STEP = 20, TAB_STEP = 8;

class LineEditor {
  public:
    LineEditor(std::string& text, std::size_t max, const TextField& field)
        : text_(text), max_(max), field_(field) {
        if (text_.size() > max_) text_.resize(max_);
        // One cell more than the longest text leaves room for the cursor behind it: with last_col
        // 79, col 10 and max 30, room is 70 and the width 31.
        int room = screen().last_col - field_.col + 1;
        width_ = std::max(1, std::min(room, static_cast<int>(max_) + 1));
    }

    void run() {
        // The cursor is on while editing and afterwards as it was before: questions and
        // the area picker that come later still show where the answer goes.
        const bool was_visible = cursor_visible();
        cursor_show();
        draw();
        for (;;) {
            int key = display().get_key();
            if (key == KEY_ENTER || key == KEY_ESC) break;
            handle(key);
            // Must come before draw(), which places the cursor at pos_ - offset_.
            scroll_to_cursor(key);
            draw();
            // Needs a full text and the cursor behind it: with max 8 the eighth character typed at
            // the end finishes the edit without Enter, and so does End on a full text.
            if (pos_ + 1 > max_ && text_.size() + 1 > max_) break;  // the text is full
        }
        trim_end(text_);
        if (!was_visible) cursor_hide();
    }

  private:
    void handle(int key) {
        switch (key) {
            case CTRL_D:
            case host::KEY_RIGHT:
                if (pos_ < text_.size()) ++pos_;
                break;
            case CTRL_S:
            case host::KEY_LEFT:
                if (pos_ > 0) --pos_;
                break;
            case CTRL_W:
            case host::KEY_HOME:
                pos_ = 0;
                break;
            case CTRL_Z:
            case host::KEY_END:
                pos_ = text_.size();
                break;
            case host::KEY_CTRL_RIGHT:
                // From the start of "ab  cd" this goes over the word to 2 and the blanks to 4, the
                // next word.
                skip_forward(true), skip_forward(false), skip_forward(true);
                break;
            case host::KEY_CTRL_LEFT:
                // Stops behind the previous word, not at its start: from 6 in "ab  cd" it goes to
                // 4, then to 2.
                skip_back(true), skip_back(false), skip_back(true);
                break;
            case CTRL_V:
            case host::KEY_INS:
                insert_ = !insert_;
                if (field_.on_insert_toggle) field_.on_insert_toggle(insert_);
                break;
            case CTRL_G:
            case host::KEY_DEL:
                if (pos_ < text_.size()) text_.erase(pos_, 1);
                break;
            case KEY_BACKSPACE:
                if (pos_ > 0) text_.erase(--pos_, 1);
                break;
            case CTRL_K:
                text_.resize(pos_);
                break;
            case CTRL_Y:
                text_.clear();
                pos_ = 0;
                break;
            case KEY_TAB:
                // Moves 8 places rather than to a tab stop, adding blanks only past the end: "abc"
                // with the cursor at 1 gets 6 blanks and the cursor goes to 9, if max allows.
                for (int i = 0; i < TAB_STEP && pos_ < max_; ++i) {
                    if (pos_ == text_.size()) text_ += ' ';
                    ++pos_;
                }
                break;
            case host::KEY_SHIFT_TAB:
                pos_ -= std::min<std::size_t>(pos_, TAB_STEP);
                break;
            default:
                if (key >= 0x20 && key < 0x100 && key != 0x7F) type(static_cast<char>(key));
        }
    }

    void type(char c) {
        // At the end there is nothing to overwrite, so both modes append. An insertion into a full
        // text is dropped and the cursor stays.
        if (insert_ || pos_ == text_.size()) {
            if (text_.size() >= max_) return;
            text_.insert(pos_, 1, c);
        } else {
            text_[pos_] = c;
        }
        ++pos_;
    }

    static bool blank(char c) { return c == ' '; }

    void skip_forward(bool spaces) {
        while (pos_ < text_.size() && blank(text_[pos_]) == spaces)
            ++pos_;
    }

    void skip_back(bool spaces) {
        while (pos_ > 0 && blank(text_[pos_ - 1]) == spaces)
            --pos_;
    }

    // Keeps the cursor inside the field. Past the right edge the field scrolls by 20
    // columns, but inside the text never further than needed to show its end; End jumps
    // to show the end. Past the left edge it scrolls back by 20 (to the start when fewer
    // are hidden, and on Home).
    void scroll_to_cursor(int key) {
        const std::size_t w = static_cast<std::size_t>(width_);
        // The offset that shows the end of the text plus one cell for the cursor: 50 characters in
        // a width of 20 give 31.
        const std::size_t end_offset = text_.size() + 1 > w ? text_.size() + 1 - w : 0;
        if (key == host::KEY_HOME || key == CTRL_W) offset_ = 0;
        if (key == host::KEY_END || key == CTRL_Z) offset_ = std::max(offset_, end_offset);
        while (pos_ >= offset_ + w) {
            offset_ += SCROLL_STEP;
            // Not applied at the end of the text, so that typing there gets fresh room: in a width
            // of 20, a cursor at 20 behind 20 characters scrolls to offset 20.
            if (pos_ < text_.size()) offset_ = std::min(offset_, end_offset);
            // A jump longer than one step puts the cursor in the last cell, so the loop ends after
            // one pass.
            if (pos_ >= offset_ + w) offset_ = pos_ + 1 - w;
        }
        while (pos_ < offset_)
            offset_ = offset_ < SCROLL_STEP ? 0 : offset_ - SCROLL_STEP;
    }

    void draw() {
        display().move_clear_eol(field_.row, field_.col);
        // substr throws for a start beyond the text, hence the limit.
        std::string shown = text_.substr(std::min(offset_, text_.size()), width_);
        shown.resize(width_, ' ');
        screen_print("%s%s", colour_code(field_.attr).c_str(), data_view(shown).c_str());
        display().move_to(field_.row, field_.col + static_cast<int>(pos_ - offset_));
    }

    std::string& text_;
    std::size_t max_;
    const TextField& field_;
    int width_ = 1;
    // Index into text_, from 0 to its size; the size means behind the last character.
    std::size_t pos_ = 0;
    std::size_t offset_ = 0;
    bool insert_ = false;
};

}  // namespace

void edit_text(std::string& text, std::size_t max, const TextField& field) {
    LineEditor(text, max, field).run();
}

}  // namespace tk
