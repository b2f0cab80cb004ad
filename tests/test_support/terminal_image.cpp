/*
 * Replays terminal output onto a grid of glyphs. feed splits the bytes into control characters,
 * escape sequences and text; csi applies cursor moves and erasing, and put stores one glyph and
 * advances the cursor. All of them share row_ and col_, which count from 0, and line_chars_
 * carries over from one feed to the next. Nothing else of the parsing does, so an escape sequence
 * or a UTF-8 character has to be complete within one call.
 */
#include "test_support/terminal_image.h"

#include <algorithm>

namespace tk::test {

TerminalImage::TerminalImage(int rows, int cols)
    : rows_(rows), cols_(cols), cells_(rows, std::vector<std::string>(cols, " ")) {}

void TerminalImage::clear_rows(int from, int to) {
    for (int r = std::max(from, 0); r <= std::min(to, rows_ - 1); ++r)
        std::fill(cells_[r].begin(), cells_[r].end(), " ");
}

void TerminalImage::put(const std::string& glyph) {
    // After the last column is written col_ equals cols_ and the row is unchanged. With 80 columns
    // the 80th glyph leaves col_ at 80; a CR then returns to the same row, while another glyph
    // starts the next one.
    if (col_ >= cols_) {  // the wrap a terminal makes before the next character
        col_ = 0;
        ++row_;
    }
    // Below the last row the grid scrolls: the top row is dropped and a blank one appended, so the
    // number of rows stays constant.
    if (row_ >= rows_) {
        cells_.erase(cells_.begin());
        cells_.emplace_back(cols_, " ");
        row_ = rows_ - 1;
    }
    cells_[row_][col_++] = glyph;
}

void TerminalImage::csi(char final_byte, const std::vector<int>& p, bool private_mode) {
    const int first = p.empty() ? 0 : p[0];
    if (private_mode) {
        // The on_alternate_ test makes a repeated switch harmless: a second 'h' would otherwise
        // save the alternate screen over the main one.
        if (first == 1049 && final_byte == 'h' && !on_alternate_) {
            main_cells_ = cells_;
            main_row_ = row_, main_col_ = col_;
            clear_rows(0, rows_ - 1);
            on_alternate_ = true;
        } else if (first == 1049 && final_byte == 'l' && on_alternate_) {
            cells_ = main_cells_;
            row_ = main_row_, col_ = main_col_;
            on_alternate_ = false;
        }
        return;
    }
    switch (final_byte) {
        case 'H':
        case 'f':
            // Positions in the sequence count from 1, and a missing or zero parameter means 1. ESC
            // [ 5 ; 10 H gives row_ 4 and col_ 9; values beyond the grid are clamped to its edge.
            row_ = std::clamp((first ? first : 1) - 1, 0, rows_ - 1);
            col_ = std::clamp((p.size() > 1 && p[1] ? p[1] : 1) - 1, 0, cols_ - 1);
            break;
        case 'J':
            if (first == 2) clear_rows(0, rows_ - 1);
            break;
        case 'K':
            // With a wrap pending col_ equals cols_; the range is then empty and nothing is
            // erased.
            if (row_ < rows_)
                std::fill(cells_[row_].begin() + std::min(col_, cols_), cells_[row_].end(), " ");
            break;
        case 'A':
            row_ = std::max(row_ - std::max(first, 1), 0);
            break;
        case 'B':
            row_ = std::min(row_ + std::max(first, 1), rows_ - 1);
            break;
        case 'C':
            col_ = std::min(col_ + std::max(first, 1), cols_ - 1);
            break;
        case 'D':
            col_ = std::max(col_ - std::max(first, 1), 0);
            break;
        default:
            break;  // SGR, modes: nothing the tests look at
    }
}

void TerminalImage::feed(std::string_view in) {
    for (std::size_t i = 0; i < in.size();) {
        const unsigned char b = static_cast<unsigned char>(in[i]);
        if (b == 0x1B && i + 1 < in.size() && in[i + 1] == '[') {
            std::vector<int> params;
            int value = 0;
            bool have = false;
            const bool private_mode = i + 2 < in.size() && in[i + 2] == '?';
            std::size_t j = i + 2;
            // Collects the parameters up to the final byte. For 12;5H the semicolon stores 12 and
            // the 5 is stored after the loop; a '?' matches no branch and is passed over.
            for (; j < in.size(); ++j) {
                const char c = in[j];
                if (c >= '0' && c <= '9') {
                    value = value * 10 + (c - '0');
                    have = true;
                } else if (c == ';') {
                    params.push_back(have ? value : 0);
                    value = 0;
                    have = false;
                } else if (c >= 0x40 && c <= 0x7E) {
                    break;
                }
            }
            if (have) params.push_back(value);
            if (j < in.size()) csi(in[j], params, private_mode);
            // If no final byte was found, j is in.size(), so csi is not called and the outer loop
            // ends.
            i = j + 1;
            continue;
        }
        if (b == 0x1B && i + 2 < in.size() && in[i + 1] == '(') {  // G0 character set
            line_chars_ = in[i + 2] == '0';
            i += 3;
            continue;
        }
        if (b == 0x1B) {  // another escape: skip it and its byte
            i += 2;
            continue;
        }
        if (b == '\r') {
            col_ = 0;
        } else if (b == '\n') {
            // LF moves down without touching the column; returning to column 0 takes a CR.
            if (++row_ >= rows_) {
                cells_.erase(cells_.begin());
                cells_.emplace_back(cols_, " ");
                row_ = rows_ - 1;
            }
        } else if (b == 0x0E || b == 0x0F) {  // shift out and in: line characters (G1) or not
            line_chars_ = b == 0x0E;
        } else if (b == '\b') {
            if (col_ > 0) --col_;
        } else if (b == '\a') {
            ++bells_;
        } else if (b >= 0x20 && b < 0x80 && line_chars_) {
            // The two tables run in parallel: 'q' at index 0 gives ─, 'x' at index 1 gives │. A
            // character not listed is put as it is.
            static const std::string vt100 = "qxlkmjtuvwna0";
            static const char* const glyphs[] = {"─", "│", "┌", "┐", "└", "┘", "├",
                                                 "┤", "┴", "┬", "┼", "▒", "█"};
            const std::size_t at = vt100.find(static_cast<char>(b));
            put(at == std::string::npos ? std::string(1, static_cast<char>(b)) : glyphs[at]);
        } else if (b >= 0x20) {
            // The lead byte tells the length: 0xE2 starts a three-byte character, which fills one
            // cell. The continue skips the ++i below, since i has already moved past it.
            std::size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            put(std::string(in.substr(i, len)));
            i += len;
            continue;
        }
        ++i;
    }
}

std::string TerminalImage::row(int r) const {
    if (r < 0 || r >= rows_) return {};
    std::string text;
    for (const std::string& g : cells_[r])
        text += g;
    // For a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

int TerminalImage::row_of(std::string_view text) const {
    for (int r = 0; r < rows_; ++r)
        if (row(r).find(text) != std::string::npos) return r;
    return -1;
}

}  // namespace tk::test
