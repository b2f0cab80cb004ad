/*
 * Counts host calls in one shared record and, at the chosen number, fails the call, kills the
 * process or runs an action.
 */
#include "host/call_fault.h"

#include <signal.h>

#include <utility>

namespace tk::host {

namespace {
struct CallFault {
    int at = 0;  // 0: not armed
    int error = EIO;
    bool kill = false;
    int counted = 0;
    std::function<void()> action;
    HostCallObserver observer = nullptr;
};
CallFault& fault() {
    static CallFault f;
    return f;
}
}  // namespace

// Arming replaces the whole record, so the count restarts and an observer set earlier is gone; set
// it after arming.
void fail_host_call_at(int n, int error) {
    fault() = CallFault{n, error, false, 0, {}};
}

void kill_at_host_call(int n) {
    fault() = CallFault{n, EIO, true, 0, {}};
}

void run_at_host_call(int n, std::function<void()> action) {
    fault() = CallFault{n, EIO, false, 0, std::move(action)};
}

void clear_host_call_fault() {
    fault() = CallFault{};
}

int host_calls_counted() {
    return fault().counted;
}

void observe_host_calls(HostCallObserver observer) {
    fault().counted = 0;
    fault().observer = observer;
}

bool host_call_fails(HostCall call) {
    CallFault& f = fault();
    ++f.counted;
    if (f.observer) f.observer(f.counted, call);
    if (f.at == 0 || f.counted != f.at) return false;
    if (f.kill) ::raise(SIGKILL);
    if (f.action) {
        // Moved out and disarmed first, since the action may itself make counted calls that come
        // back in here, or arm a new fault.
        auto action = std::move(f.action);
        f.at = 0;
        action();
        return false;
    }
    errno = f.error;
    return true;
}

}  // namespace tk::host
