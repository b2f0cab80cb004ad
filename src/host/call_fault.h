// Test hook for the steps of replacing a file: every write, flush, sync, close, link, rename,
// time stamp and directory sync that the host layer makes while writing the sysop's files
// counts as one call. A test makes the nth call from now on fail with an injected error, or
// makes the process kill itself (SIGKILL) just before it, to stop a save at every step.
// Off unless a test arms it.
//
//     tk::host::fail_host_call_at(3, EIO);  // calls 1 and 2 happen, the third fails
//     ... save, expect the failure to be reported and the old file kept ...
//     tk::host::clear_host_call_fault();
#pragma once
#include <cerrno>
#include <functional>

namespace tk::host {

// The kinds of call counted.
enum class HostCall { write, flush, sync, close, link, rename, time, folder_sync };

void fail_host_call_at(int n, int error = EIO);
void kill_at_host_call(int n);
// Runs `action` just before the nth call, which then happens as usual (another program
// changing a file in the middle of a save).
void run_at_host_call(int n, std::function<void()> action);
void clear_host_call_fault();

// Calls counted since the hook was last armed or cleared (armed or not, so that a test can
// learn how many steps a save takes).
int host_calls_counted();

// Called with the number (from 1 since the hook was armed or cleared) and the kind of every
// counted call, before it is made; a test may record the order of the steps or stop there.
using HostCallObserver = void (*)(int number, HostCall call);
void observe_host_calls(HostCallObserver observer);

// Called by host code just before one such call: true (errno set to the injected error)
// when the call must fail instead of being made.
[[nodiscard]] bool host_call_fails(HostCall call);

class HostCallFaultScope {
  public:
    explicit HostCallFaultScope(int n, int error = EIO) { fail_host_call_at(n, error); }
    ~HostCallFaultScope() { clear_host_call_fault(); }
    HostCallFaultScope(const HostCallFaultScope&) = delete;
    HostCallFaultScope& operator=(const HostCallFaultScope&) = delete;
};

}  // namespace tk::host
