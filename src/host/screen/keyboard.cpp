#include "host/screen/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>

#include "host/screen/console.h"
#include "host/screen/key_decoder.h"
#include "host/screen/pc_screen.h"
#include "host/screen/terminal_caps.h"

namespace tk::host {
namespace {

// How long the rest of an escape sequence may take before ESC counts as the ESC key.
constexpr int kEscapeWaitMs = 50;
// After the input has ended, this many reads get ESC (questions are answered "cancel")
// before the end-of-input handler is called, so that no wait for a key goes on forever.
constexpr int kEscapesAtEnd = 16;

struct Keyboard {
    std::deque<int> injected;
    std::string pending;  // terminal bytes not yet decoded
    bool input_ended = false;
    int escapes_at_end = 0;
    void (*on_end)() = nullptr;
};

Keyboard& kb() {
    static Keyboard k;
    return k;
}

bool input_ready(int timeout_ms) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int n;
    do {
        n = ::poll(&p, 1, timeout_ms);
    } while (n < 0 && errno == EINTR && timeout_ms < 0);
    return n > 0;
}

// Reads what the terminal has (waiting when `timeout_ms` is -1); false at end of input
// or when nothing came in time.
bool read_more(int timeout_ms) {
    Keyboard& k = kb();
    if (k.input_ended) return false;
    if (!input_ready(timeout_ms)) return false;
    char buf[256];
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    if (n <= 0) {
        k.input_ended = true;
        return false;
    }
    k.pending.append(buf, static_cast<std::size_t>(n));
    return true;
}

// The key sequences of the terminal's terminfo entry that the decoder does not know.
const KeySequences& terminal_keys() {
    static const KeySequences keys =
        ::isatty(STDIN_FILENO) == 1 ? unknown_key_sequences(terminal_caps().keys) : KeySequences{};
    return keys;
}

// The next key from the pending bytes, reading more for a sequence cut short; 0 when
// the pending bytes hold no key.
int take_pending_key() {
    Keyboard& k = kb();
    while (!k.pending.empty()) {
        DecodedKey d = decode_key(k.pending, false, terminal_keys());
        if (d.status == KeyStatus::need_more) {
            if (read_more(kEscapeWaitMs)) continue;
            d = decode_key(k.pending, true, terminal_keys());
        }
        k.pending.erase(0, d.used);
        if (d.status == KeyStatus::key) return d.code;
    }
    return 0;
}

}  // namespace

int read_key() {
    Keyboard& k = kb();
    flush_pc_screen();
    console_flush();
    for (;;) {
        if (!k.injected.empty()) {
            int code = k.injected.front();
            k.injected.pop_front();
            return code;
        }
        if (int code = take_pending_key()) return code;
        if (k.input_ended) {
            if (++k.escapes_at_end > kEscapesAtEnd && k.on_end) k.on_end();
            return KEY_ESC;
        }
        read_more(-1);
    }
}

int key_waiting() {
    Keyboard& k = kb();
    if (!k.injected.empty() || !k.pending.empty()) return 1;
    return !k.input_ended && input_ready(0) ? 1 : 0;
}

int read_key_no_echo() {
    return read_key();
}

void inject_key(int code) {
    kb().injected.push_back(code);
}

void inject_keys(std::string_view text) {
    for (char c : text)
        inject_key(static_cast<unsigned char>(c));
}

void clear_injected_keys() {
    kb().injected.clear();
}

void reset_keyboard() {
    kb() = Keyboard{};
}

void keyboard_push_input(std::string_view bytes) {
    kb().pending.append(bytes);
}

void keyboard_on_end_of_input(void (*handler)()) {
    kb().on_end = handler;
}

}  // namespace tk::host
