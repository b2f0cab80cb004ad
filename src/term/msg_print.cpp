#include "term/msg_print.h"

#include "term/display.h"
#include "text/catalogue.h"

namespace tk {

void msg_print(int number, MsgArgs args) {
    const MsgFetch fetched = msg_fetch(number, args);
    msg_show(msg_current_text());
    if (!fetched.ok()) {
        // The text of the message in its place is shown, whatever its own fetch came to.
        (void)msg_fetch(fetched.instead(), args);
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
