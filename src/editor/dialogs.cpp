/*
 * Asks one-line questions and pauses long listings, reading keys straight from the display. The
 * question functions all end in ask_text, which keeps the answer in a buffer of NULs and redraws
 * it after each accepted or refused key. page_pause works on its caller's counter and limit, and
 * leaves the question itself to more_prompt.
 */
#include "editor/dialogs.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "config/settings.h"
#include "editor/editor_session.h"
#include "editor/listing/listing.h"
#include "host/files/dos_case.h"
#include "host/screen/keyboard.h"
#include "runtime/program_exit.h"
#include "term/diagnostics.h"
#include "term/display.h"
#include "term/fossil.h"
#include "text/assertion.h"
#include "text/catalogue.h"

namespace tk {

namespace {

using host::KEY_BACKSPACE, host::KEY_ENTER, host::KEY_ESC;
constexpr int CTRL_C = 3;

bool valid_key(char type, int key) {
    // The range test comes first because isxdigit and isdigit are defined only for unsigned char
    // values and EOF.
    if (type == 'c') return key < 128;
    if (type == 'h') return key < 128 && std::isxdigit(key);
    return key < 128 && std::isdigit(key);
}

}  // namespace

int ask(std::uint16_t number, char type, int row, int col, int length) {
    return ask_text(msg_text(number), type, row, col, length);
}

int ask_text(const std::string& question, char type, int row, int col, int length) {
    TK_ASSERT(length >= 1 && (type == 'c' || type == 'h' || type == 'i'), "dialogs");
    const std::string colour = std::string(settings().menu_text.text());
    // Puts the question's last `length` characters at `col`: 30 characters with col 37 and length
    // 3 start at column 10 and end at 39.
    const int start = col + length - static_cast<int>(question.size());
    auto show_question = [&] {
        display().move_clear_eol(row, 0);
        display().move_to(row, std::max(0, start));
        screen_print("%s%s", colour.c_str(), question.c_str());
    };
    // Index `length` takes keys typed past the end and then the Enter, so with length 3 the keys 1
    // 2 3 4 Enter give 123. The last index is never written and stays NUL, which ends every
    // search.
    std::string answer(length + 2, '\0');
    int pos = 0;
    show_question();
    display().move_to(row, col);
    for (;;) {
        const int key = display().get_key();
        // Tested before valid_key, so Q can never be the answer to a 'c' question.
        if (key == 'q' || key == 'Q' || key == KEY_ESC) return -1;
        bool done = false, ignored = false;
        if (key == KEY_BACKSPACE) {
            std::size_t len = answer.find('\0');
            if (len > 0) answer[len - 1] = '\0';
            pos = static_cast<int>(len > 0 ? len - 1 : 0);
            show_question();
        } else if (key == KEY_ENTER) {
            answer[pos] = '\r';
            done = true;
        } else if (!valid_key(type, key)) {
            screen_print("%s", BELL_TEXT);
            show_question();  // the bell may have left a mark on the row
            ignored = true;
        } else {
            answer[pos] = static_cast<char>(key);
            if (pos < length) ++pos;
            if (type == 'c') answer[0] = static_cast<char>(key);
        }
        // The explicit length 2 keeps the NUL in the search set; as a plain C string it would be
        // lost.
        const std::string typed = answer.substr(0, answer.find_first_of(std::string("\r\0", 2)));
        display().move_to(row, col);
        screen_print("%s", typed.c_str());
        display().move_to(row, col + static_cast<int>(typed.size()));
        // A refused key must not end a one-character question, hence the test of `ignored`.
        if (done || (type == 'c' && length == 1 && !ignored)) break;
    }
    if (type == 'c') return host::upper_key(static_cast<unsigned char>(answer[0]));
    // strtol stops at the carriage return; Enter alone therefore gives 0, not -1.
    return static_cast<int>(std::strtol(answer.c_str(), nullptr, type == 'h' ? 16 : 10));
}

int line_number_digits(EditorSession& session) {
    int digits = 1;
    // Counts the digits of the highest index: 1000 lines end at 999 and need 3, 1001 lines need 4.
    for (int highest = session.listing.count() - 1; highest >= 10; highest /= 10)
        ++digits;
    return std::max(3, digits);
}

int ask_line_number(EditorSession& session, std::uint16_t number, int row, int col) {
    const int digits = line_number_digits(session);
    std::string question = msg_text(number);
    const std::size_t field = question.find_last_not_of('_') + 1;
    question.resize(field);
    question.append(static_cast<std::size_t>(digits), '_');
    // The question ends where the placeholder does, so each extra underscore keeps its start.
    return ask_text(question, 'i', row, col, digits);
}

int more_prompt() {
    if (screen().cur_row < screen().last_row) ++screen().cur_row;
    display().move_to(screen().cur_row, 0);
    screen_print("\t%sMore? [Y,n,=]%s", settings().menu_select.text(), settings().menu_text.text());
    const int key = display().get_key();
    if (screen().active_flags & DISP_DIRECT) display().clear_screen();
    const int upper = host::upper_key(key);
    if (upper == 'Q' || upper == 'N' || key == CTRL_C || key == KEY_ESC) return 0;
    // Enter and other keys not named above continue.
    return key == '=' ? 2 : 1;
}

int page_pause(int& counter, int& limit) {
    int result = 1;
    if (screen().active_flags & DISP_REMOTE) {
        if (diagnostics().carrier_present && !diagnostics().carrier_present())
            program_exit(EXIT_LOST_CARRIER);
        // Only a ^C is taken from the caller's input; anything else stays for later.
        if (fossil_peek() == CTRL_C) {
            fossil_link()->receive();
            result = 0;
        }
    }
    // A ^C found above stops the listing even when no page is full. With limit 21 the question
    // comes at counter 22; answer 2 leaves the counter running towards the new limit.
    if (counter <= limit) return result;
    const int answer = more_prompt();
    display().put_char('\n');
    if (answer == 2)
        limit = 32000;
    else
        counter = 0;
    return answer == 0 ? 0 : result;
}

}  // namespace tk
