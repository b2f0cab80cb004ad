/*
 * Prints a catalogue message line by line; a nonzero fetch status is itself the number of a second
 * message, shown after the first in place of the continuations.
 */
#include "term/msg_print.h"

#include "term/display.h"
#include "text/catalogue.h"

namespace tk {

void msg_print(int number, MsgArgs args) {
    const int status = msg_fetch(number, args);
    msg_show(msg_current_text());
    if (status != 0) {
        msg_fetch(status, args);
        msg_show(msg_current_text());
        return;
    }
    while (msg_fetch_next())
        msg_show(msg_current_text());
}

void msg_show(const char* text) {
    for (const std::string& line : msg_lines(text))
        screen_print("%s\n", line.c_str());
}

}  // namespace tk
