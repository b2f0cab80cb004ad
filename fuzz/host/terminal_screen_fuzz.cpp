// Screen calls with any positions and sizes (the display routines pass what they are
// given): the grid and its renderer stay within bounds, for terminals of every kind (colours,
// line characters through the alternate character set or ASCII, the alternate screen), also
// once the screen has been left and goes on as a plain stream.
#include <cstdint>
#include <string>

#include "host/screen/plain_screen.h"
#include "host/screen/terminal_caps.h"
#include "host/screen/terminal_screen.h"

namespace {

const tk::host::TerminalCaps& caps_of(std::uint8_t pick) {
    static const tk::host::TerminalCaps kinds[] = {
        {},
        tk::host::read_terminal_caps("vt100", false),
        tk::host::read_terminal_caps("screen", false),
        tk::host::read_terminal_caps("xterm", true),
        tk::host::read_terminal_caps("linux", false),
    };
    return kinds[pick % 5];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::string out;
    tk::host::TerminalScreen term(data[0] % 150, data[1] % 60, &out, caps_of(data[1] >> 5));
    if (data[0] & 0x80) term.begin_alternate_screen();
    tk::host::PlainScreen plain(&out);
    for (std::size_t i = 2; i + 6 <= size; i += 6) {
        const std::uint8_t* p = data + i;
        int row = static_cast<std::int8_t>(p[1]), col = static_cast<std::int8_t>(p[2]);
        for (tk::host::PcScreen* s :
             {static_cast<tk::host::PcScreen*>(&term), static_cast<tk::host::PcScreen*>(&plain)}) {
            switch (p[0] % 7) {
                case 0:
                    s->put_cell(row, col, p[3], p[4]);
                    break;
                case 1:
                    s->scroll_up(row, col, p[3] % 80, p[4] % 100, p[5] % 30, p[5]);
                    break;
                case 2:
                    s->set_cursor(row, col);
                    break;
                case 3:
                    s->set_cursor_shape(p[3], p[4]);
                    break;
                case 4:
                    (void)s->set_rows(p[3] % 64);  // refused sizes are part of the input
                    break;
                case 5:
                    s->leave();
                    break;
                default:
                    s->flush();
                    break;
            }
        }
        if (out.size() > (1u << 20)) out.clear();
    }
    term.flush();
    return 0;
}
