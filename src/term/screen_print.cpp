// The message printer: texts carry their colours and a few cursor commands as AVATAR codes;
// the printer turns them into the driver operations the active output needs.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

#include "term/display.h"
#include "term/routines.h"
#include "term/sequences.h"

namespace tk {

namespace {

constexpr int PRINT_BUFFER_SIZE = 512;

constexpr char INVALID_ESCAPE[] = "Invalid avatar ESC sequence found\n";

struct CursorStep {
    const char* ansi;
    int rows, cols;
};
// AVATAR ^V 3 to ^V 6.
constexpr CursorStep CURSOR_STEPS[] = {{ANSI_CURSOR_UP, -1, 0},
                                       {ANSI_CURSOR_DOWN, 1, 0},
                                       {ANSI_CURSOR_LEFT, 0, -1},
                                       {ANSI_CURSOR_RIGHT, 0, 1}};
constexpr const CursorStep& CURSOR_LEFT = CURSOR_STEPS[2];

bool one_of(unsigned char x, std::string_view set) {
    return set.find(static_cast<char>(x)) != set.npos;
}
bool in_range(unsigned char x, char first, char last) {
    return x >= first && x <= last;
}

// Reads the formatted text byte by byte, never past its terminating zero.
class TextReader {
  public:
    explicit TextReader(const char* text) : p_(reinterpret_cast<const unsigned char*>(text)) {}
    // The next byte; false at the end of the text.
    bool next(unsigned char& byte) {
        if (*p_ == 0) return false;
        byte = *p_++;
        return true;
    }
    // The bytes not read yet (up to the terminating zero), and taking `n` of them.
    const unsigned char* rest() const { return p_; }
    void take(std::size_t n) { p_ += n; }

  private:
    const unsigned char* p_;
};

class Printer {
  public:
    explicit Printer(const char* text) : in_(text) {}

    void run() {
        const bool gather = gathers();
        unsigned char byte;
        while (in_.next(byte)) {
            if (gather && ordinary(byte)) {
                gather_ordinary();
                continue;
            }
            if (!ordinary(byte)) send_run();
            if (!handle(byte)) break;
        }
        send_run();
    }

  private:
    bool ansi_style() const { return screen().active_flags & DISP_ANSI; }
    bool colour() const { return screen().active_flags & DISP_COLOUR; }
    void put(unsigned char ch) { display().put_char(ch); }

    // Bytes shown as they are, with no code of their own.
    static bool ordinary(unsigned char b) {
        return b == 14 || in_range(b, 17, 21) || b == 23 || b >= 26;
    }
    // To a remote caller a run of ordinary characters goes out in one send rather than one
    // send (and one wait for the line) per character; the bytes are the same. The BIOS
    // routines write such a run with one cursor move instead of two per character; the
    // cells are the same.
    static bool gathers() {
        return (screen().active_flags & DISP_REMOTE) || display().put_string == bios::put_string;
    }
    void put_ordinary(unsigned char ch) {
        if (gathers())
            run_ += static_cast<char>(ch);
        else
            put(ch);
    }
    // The ordinary byte just read and those after it, gathered as handle() takes them one
    // by one (the column followed in ANSI style).
    void gather_ordinary() {
        const unsigned char* from = in_.rest() - 1;
        std::size_t n = 1;
        while (from[n] != 0 && ordinary(from[n]))
            ++n;
        run_.append(reinterpret_cast<const char*>(from), n);
        in_.take(n - 1);
        if (!ansi_style()) return;
        ScreenState& s = screen();
        for (std::size_t i = 0; i < n; ++i)
            if (++s.cur_col > s.last_col) {
                s.cur_col = 0;
                ++s.cur_row;
            }
    }
    void send_run() {
        if (run_.empty()) return;
        display().put_string(run_.c_str());
        run_.clear();
    }
    void put(unsigned char a, unsigned char b) {
        put(a);
        put(b);
    }

    // Handles one byte and the bytes its code takes; false when the text ended inside it.
    bool handle(unsigned char byte) {
        ScreenState& s = screen();
        unsigned char x;
        switch (byte) {
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
            case 11:
                return true;
            case 6:  // ^F
                if (!in_.next(x)) return false;
                if (!(in_range(x, 1, 7) || x == 11 || x == 12 || in_range(x, 14, 18) ||
                      in_range(x, 20, 25)))
                    put(byte, x);
                return true;
            case 7:
            case 9:
            case 10:
                put(byte);
                return true;
            case 8:  // backspace
                step(CURSOR_LEFT);
                return true;
            case 12:
                display().clear_screen();
                return true;
            case 13:
                if (!ansi_style()) {
                    s.cur_col = 0;
                    display().move_to(s.cur_row, 0);
                }
                return true;
            case 15:  // ^O
                if (!in_.next(x)) return false;
                if (!(x == '0' || in_range(x, 'C', 'F') || in_range(x, 'L', 'V') || x == 'X' ||
                      x == 'Y'))
                    put(byte, x);
                return true;
            case 16:
                return control_p();
            case 22:
                return avatar_command();
            case 24:  // ^X
                if (!in_.next(x)) return false;
                if (!one_of(x, "CDEMN")) put(byte, x);
                return true;
            case 25:
                return repeat();
            default:
                put_ordinary(byte);
                if (ansi_style() && ++s.cur_col > s.last_col) {
                    s.cur_col = 0;
                    ++s.cur_row;
                }
                return true;
        }
    }

    bool control_p() {
        unsigned char x, y;
        if (!in_.next(x)) return false;
        if (one_of(x, "BFLQX")) {
            if (!in_.next(y)) return false;
            if (!(y == 'A' || in_range(y, 'C', 'F') || one_of(y, "LNPSW"))) {
                put(16, x);
                put(y);
            }
        } else if (one_of(x, "KNOP")) {
            for (int i = 0; i < 3; ++i)
                if (!in_.next(y)) return false;
        } else if (x == 'Y' || x == 'Z') {
            if (!in_.next(y)) return false;
        } else {
            put(16, x);
        }
        return true;
    }

    bool repeat() {
        unsigned char ch, count;
        if (!in_.next(ch) || !in_.next(count)) return false;
        for (int i = 0; i < count; ++i)
            put(ch);
        return true;
    }

    bool avatar_command() {
        ScreenState& s = screen();
        DisplayDriver& d = display();
        bool ansi = ansi_style();
        unsigned char command;
        if (!in_.next(command)) return false;
        switch (command) {
            case 1:
                return set_attribute();
            case 2:
                s.blink_bit = 0x80;
                return true;
            case 3:
            case 4:
            case 5:
            case 6:
                step(CURSOR_STEPS[command - 3]);
                return true;
            case 7:
                if (ansi)
                    d.put_string(ANSI_CLEAR_EOL);
                else
                    d.move_clear_eol(s.cur_row, s.cur_col);
                return true;
            case 8: {
                unsigned char row, col;
                if (!in_.next(row) || !in_.next(col)) return false;
                s.cur_row = static_cast<std::int16_t>(row - 1);
                s.cur_col = static_cast<std::int16_t>(col - 1);
                if (ansi)
                    d.put_string(ansi_position(row, col).c_str());
                else
                    d.move_to(s.cur_row, s.cur_col);
                return true;
            }
            default:
                put(22, command);
                return true;
        }
    }

    // One step of the cursor: the ANSI sequence, or in plain style the tracked position
    // moved along one axis, up and left not below 0, down and right not beyond the last
    // row or column. The other axis stays as it is.
    void step(const CursorStep& to) {
        ScreenState& s = screen();
        if (ansi_style()) {
            display().put_string(to.ansi);
            return;
        }
        if (to.rows) s.cur_row = stepped(s.cur_row, to.rows, s.last_row);
        if (to.cols) s.cur_col = stepped(s.cur_col, to.cols, s.last_col);
        display().move_to(s.cur_row, s.cur_col);
    }
    static std::int16_t stepped(int at, int by, int last) {
        return static_cast<std::int16_t>(by < 0 ? std::max(at + by, 0) : std::min(at + by, last));
    }

    bool set_attribute() {
        ScreenState& s = screen();
        unsigned char attr;
        if (!in_.next(attr)) return false;
        if (attr == 0x10) {  // escape: the attribute follows, with bit 7 set
            if (!in_.next(attr)) return false;
            if (!(attr & 0x80)) local_devices().console_write(INVALID_ESCAPE);
        }
        attr &= 0x7F;
        s.blink_bit = 0;
        if (ansi_style()) {
            display().put_string(ansi_colour(attr, colour()).c_str());
            return true;
        }
        s.cur_attr = attr ? attr : 0x07;
        if (!colour() && (s.cur_attr & 0x70)) s.cur_attr = (s.cur_attr & 0x08) | 0x70;
        return true;
    }

    TextReader in_;
    std::string run_;
};

}  // namespace

void screen_print_text(const char* text) {
    // Before init_display there are no routines yet: the text goes out as it is.
    if (!display().put_char) {
        std::fputs(text, stdout);
        return;
    }
    Printer(text).run();
}

void screen_print(const char* format, ...) {
    char buffer[PRINT_BUFFER_SIZE];
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, ap);
    va_end(ap);
    if (n < 0) return;
    screen_print_text(buffer);
}

}  // namespace tk
