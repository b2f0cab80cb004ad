// Screen calls with any positions and sizes (the display routines pass what they are
// given): the grid and its renderer stay within bounds.
#include <cstdint>
#include <string>

#include "host/plain_screen.h"
#include "host/terminal_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::string out;
    // The remainders allow sizes of 0, so empty grids are tried too. out is declared first and so
    // outlives both screens that are given its address.
    tk::host::TerminalScreen term(data[0] % 150, data[1] % 60, &out);
    tk::host::PlainScreen plain(&out);
    // Six bytes make one call and a shorter rest is ignored: 8 to 13 input bytes give one call, 14
    // give two.
    for (std::size_t i = 2; i + 6 <= size; i += 6) {
        const std::uint8_t* p = data + i;
        // Read as signed bytes, positions run from -128 to 127, so 0xFF becomes -1, before the
        // first row or column.
        int row = static_cast<std::int8_t>(p[1]), col = static_cast<std::int8_t>(p[2]);
        for (tk::host::PcScreen* s :
             {static_cast<tk::host::PcScreen*>(&term), static_cast<tk::host::PcScreen*>(&plain)}) {
            switch (p[0] % 6) {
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
                    s->set_rows(p[3] % 64);
                    break;
                default:
                    s->flush();
                    break;
            }
        }
        // Emptying the shared output past 1 MiB keeps memory bounded on long inputs.
        if (out.size() > (1u << 20)) out.clear();
    }
    // Output still pending is rendered even when no call in the input chose a flush.
    term.flush();
    return 0;
}
