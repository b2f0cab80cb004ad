// The remote slot routines: output to the caller with its local copy, keys from the local
// keyboard first and then from the caller.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "host/env.h"
#include "host/screen/console.h"
#include "host/screen/key_decoder.h"
#include "host/screen/keyboard.h"
#include "term/diagnostics.h"
#include "term/display.h"
#include "term/fossil.h"
#include "term/fossil_state.h"

namespace tk::fossil {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int KEY_WAIT_MS = 100;  // longest wait between looks at the carrier
// How long the rest of a key's sequence may take to come over the line: after a lone ESC
// (the ESC key itself waits this long), and once ESC [ or ESC O has come, which a person
// hardly ever types. A slow link or a busy network may split a sequence into packets.
constexpr auto AFTER_ESC = std::chrono::milliseconds(600);
constexpr auto IN_SEQUENCE = std::chrono::milliseconds(2000);
// A caller that sends nothing this long while a key is asked for is taken as gone.
constexpr long long IDLE_LIMIT_DEFAULT_SECONDS = 600;

// The idle limit: TARN_KEL_IDLE_LIMIT in seconds (0: none), else ten minutes.
std::optional<Clock::duration> idle_limit() {
    long long seconds = IDLE_LIMIT_DEFAULT_SECONDS;
    if (const auto text = host::get_env("TARN_KEL_IDLE_LIMIT")) {
        char* end = nullptr;
        const long long v = std::strtoll(text->c_str(), &end, 10);
        if (end != text->c_str() && *end == '\0' && v >= 0) seconds = v;
    }
    if (seconds == 0) return std::nullopt;
    return std::chrono::seconds(seconds);
}

void echo(std::string_view bytes) {
    if (fossil_state().local.echo) local_devices().console_write(bytes);
}

// Takes one byte from the caller into the bytes under way; false when none is waiting.
bool take_caller_byte(FossilState& s) {
    if (!s.link || s.link->peek() == host::LINK_NOTHING_WAITING) return false;
    const int byte = s.link->receive();
    if (byte < 0) return false;
    s.caller_bytes += static_cast<char>(byte);
    return true;
}

}  // namespace

void put_string(const char* text) {
    echo(text);
    fossil_send_text(text);
}

void put_char(int ch) {
    const char byte = static_cast<char>(ch);
    fossil_send_text(std::string_view(&byte, 1));
    echo(std::string_view(&byte, 1));
}

// The caller's bytes become PC key codes here, the one place remote keys are read, so that
// the cursor and editing keys of the caller's terminal work wherever a key is asked for.
// Between looks it waits on the line and the local keyboard together, so that neither is
// polled in a busy loop.
int get_key() {
    FossilState& s = fossil_state();
    if (s.local.echo) host::console_flush();  // the local copy is complete while we wait
    Clock::time_point give_up{};              // when a sequence cut short is taken as it stands
    const std::optional<Clock::duration> limit = idle_limit();
    Clock::time_point last_heard = Clock::now();
    std::size_t heard = s.caller_bytes.size();
    for (;;) {
        if (s.caller_bytes.size() != heard) {
            heard = s.caller_bytes.size();
            last_heard = Clock::now();
        }
        if (!carrier_present() || (limit && Clock::now() - last_heard >= *limit)) {
            lost_carrier();
            return host::KEY_ESC;  // only when the run is already ending for the lost carrier
        }
        const LocalDevices& devices = local_devices();
        if (s.local.keyboard && devices.key_waiting()) {
            messages_seen();
            return devices.read_key();
        }
        int wait_ms = KEY_WAIT_MS;
        if (!s.caller_bytes.empty() || take_caller_byte(s)) {
            host::DecodedKey d = host::decode_caller_key(s.caller_bytes, false);
            if (d.status == host::KeyStatus::need_more) {
                if (take_caller_byte(s)) {
                    give_up = {};
                    continue;
                }
                const Clock::time_point now = Clock::now();
                if (give_up == Clock::time_point{})
                    give_up = now + (s.caller_bytes.size() == 1 ? AFTER_ESC : IN_SEQUENCE);
                if (now >= give_up) d = host::decode_caller_key(s.caller_bytes, true);
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(give_up - now).count();
                wait_ms = static_cast<int>(std::clamp<long long>(left, 1, KEY_WAIT_MS));
            }
            if (d.status != host::KeyStatus::need_more) {
                s.caller_bytes.erase(0, d.used);
                give_up = {};
                if (d.status == host::KeyStatus::key) return d.code;
                continue;
            }
        }
        if (s.link) s.link->wait_input(wait_ms, s.local.keyboard ? 0 : -1);
    }
}

int key_ready() {
    if (!fossil_state().caller_bytes.empty()) return 1;
    host::Link* link = fossil_link();
    return link && (link->status() & host::LINK_DATA_WAITING) ? 1 : 0;
}

}  // namespace tk::fossil
