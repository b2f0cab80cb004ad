#include "host/write_fault.h"

namespace tk::host {

namespace {
struct WriteFault {
    bool armed = false;
    long long remaining = 0;
    int error = ENOSPC;
    long long step_to_fail = 0;  // counting down; 0 = none
    int step_error = EIO;
    StepHook hook = nullptr;
    long long steps = 0;  // counted since the hook was set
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
}

void clear_write_failure() {
    fault() = WriteFault{};
}

std::size_t writable_bytes(std::size_t count) {
    WriteFault& f = fault();
    if (!f.armed || static_cast<unsigned long long>(f.remaining) >= count) {
        if (f.armed) f.remaining -= static_cast<long long>(count);
        return count;
    }
    std::size_t allowed = static_cast<std::size_t>(f.remaining);
    f.remaining = 0;
    errno = f.error;
    return allowed;
}

void fail_step(long long nth, int error) {
    WriteFault& f = fault();
    f.step_to_fail = nth < 1 ? 1 : nth;
    f.step_error = error;
}

void set_step_hook(StepHook hook) {
    WriteFault& f = fault();
    f.hook = hook;
    f.steps = 0;
}

bool step_fails(WriteStep step) {
    WriteFault& f = fault();
    if (f.hook) f.hook(++f.steps, step);
    if (f.step_to_fail == 0 || --f.step_to_fail > 0) return false;
    errno = f.step_error;
    return true;
}

}  // namespace tk::host
