/*
 * Keeps one process-wide write allowance that writers consult through writable_bytes before each
 * write. Arming replaces the whole state, including the record of an earlier failure; there is no
 * locking.
 */
#include "host/write_fault.h"

#include <csignal>

namespace tk::host {

namespace {
struct WriteFault {
    bool armed = false;
    long long remaining = 0;
    int error = ENOSPC;
    bool kill = false;
    bool once = false;
    bool happened = false;
};
WriteFault& fault() {
    static WriteFault f;
    return f;
}
}  // namespace

void fail_writes_after(long long bytes, int error) {
    WriteFault& f = fault();
    f.armed = true;
    f.remaining = bytes < 0 ? 0 : bytes;
    f.error = error;
    f.kill = false;
    f.once = false;
    f.happened = false;
}

void kill_after_writes(long long bytes) {
    fault() = WriteFault{true, bytes < 0 ? 0 : bytes, ENOSPC, true};
}

void fail_one_write_after(long long bytes, int error) {
    fault() = WriteFault{true, bytes < 0 ? 0 : bytes, error, false, true, false};
}

bool write_failure_happened() {
    return fault().happened;
}

void after_short_write() {
    if (fault().kill) std::raise(SIGKILL);
}

void clear_write_failure() {
    fault() = WriteFault{};
}

std::size_t writable_bytes(std::size_t count) {
    WriteFault& f = fault();
    // A write that exactly fits succeeds. With 100 bytes armed, two writes of 60 get 60 and then
    // 40, and the second sets errno.
    if (!f.armed || static_cast<unsigned long long>(f.remaining) >= count) {
        if (f.armed) f.remaining -= static_cast<long long>(count);
        return count;
    }
    std::size_t allowed = static_cast<std::size_t>(f.remaining);
    f.remaining = 0;
    f.happened = true;
    // Disarming lets later writes through, while happened stays set for write_failure_happened.
    if (f.once) f.armed = false;
    errno = f.error;
    return allowed;
}

}  // namespace tk::host
