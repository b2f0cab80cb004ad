/*
 * Prints the editor's messages on the prompt row and the last row, and formats DOS dates. Printing
 * can disturb both the cursor position and errno, so the functions that need them afterwards copy
 * them before any output. The error functions end by blanking both rows.
 */
#include "editor/notices.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config/settings.h"
#include "driver/run_state.h"
#include "editor/screen_text.h"
#include "term/display.h"
#include "text/catalogue.h"

namespace tk {

namespace {

// Built once and returned by reference, so its c_str() stays valid for the print calls.
const std::string& error_colour() {
    static const std::string code = colour_code(0x4F);
    return code;
}

void clear_bottom_rows() {
    display().move_clear_eol(run_state().prompt_row, 0);
    display().move_clear_eol(screen().last_row, 0);
}

}  // namespace

void editor_wait_enter() {
    const int row = screen().cur_row;
    display().move_to(screen().last_row, 0);
    const std::string text = msg_text(0xCE);
    screen_print("\t%s%s%s", settings().menu_select.text(), text.c_str(), settings().menu_text.text());
    display().get_key();
    display().move_clear_eol(screen().last_row, 0);
    // Only the recorded row is put back, and no cursor move is made; a caller that needs the exact
    // place saves row and column itself, as editor_report does.
    screen().cur_row = static_cast<std::int16_t>(row);
}

void editor_error(std::string_view text1, std::string_view text2, int seconds) {
    display().move_clear_eol(run_state().prompt_row, 0);
    // A string_view need not end in a zero, so %s gets copies, which live until the call returns.
    screen_print("%s\a%s %s%s", error_colour().c_str(), std::string(text1).c_str(),
                 std::string(text2).c_str(), settings().menu_text.text());
    if (seconds == 0) {
        display().move_clear_eol(screen().last_row, 0);
        editor_wait_enter();
    }
    clear_bottom_rows();
}

void editor_report(int number, MsgArgs args) {
    // Taken before the catalogue lookup and the screen output, either of which could overwrite it.
    const int err = errno;
    const int row = screen().cur_row, col = screen().cur_col;
    const std::string text = msg_text(number, args);
    display().move_clear_eol(run_state().prompt_row, 0);
    screen_print("%s\a%s%s", error_colour().c_str(), text.c_str(), settings().menu_text.text());
    if (err != 0) {
        display().move_clear_eol(screen().last_row, 0);
        screen_print("%s%s%s", error_colour().c_str(), std::strerror(err), settings().menu_text.text());
    }
    editor_wait_enter();
    clear_bottom_rows();
    display().move_to(row, col);
}

void editor_error_text(std::string_view text) {
    const int err = errno;
    if (!text.empty()) {
        display().put_string(std::string(text).c_str());
        display().put_string(": ");
    }
    display().put_string(std::strerror(err));
    display().put_char('\n');
}

std::string editor_date_text(std::uint16_t dos_date) {
    const std::string& pattern = settings().date_format;
    // Date 0 means no date; blanks of the pattern's width keep the columns aligned.
    if (dos_date == 0) return std::string(pattern.size(), ' ');
    std::string out = pattern;
    // Overwrites the pattern's letters in place, so separators and width survive, and a field the
    // pattern lacks is skipped. With "mm-dd-yy", 0x1C6F (day 15, month 3, year offset 14) becomes
    // "03-15-94".
    auto put = [&](char field, int value) {
        const std::size_t at = out.find(field);
        if (at == std::string::npos) return;
        char digits[8];
        std::snprintf(digits, sizeof digits, "%02d", value % 100);
        for (std::size_t i = 0; i < 2 && at + i < out.size() && pattern[at + i] == field; ++i)
            out[at + i] = digits[i];
    };
    put('d', dos_date & 0x1F);
    put('m', (dos_date >> 5) & 0x0F);
    // The offset counts from 1980: for 2005 it is 25, the sum is 105, and `% 100` in put leaves
    // "05".
    put('y', 80 + (dos_date >> 9));
    return out;
}

}  // namespace tk
