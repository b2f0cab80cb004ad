// Test hooks for failures while files are written. Off unless a test arms them.
//
// Disk full: after a given number of bytes every host write (raw_write, TextWriter::write,
// AtomicFileWriter::write) fails with an injected error, as a full disk would.
//
//     tk::host::fail_writes_after(100);      // 100 more bytes succeed, then ENOSPC
//     ... save, expect the failure to be reported and the old file kept ...
//     tk::host::clear_write_failure();
//
// Single steps: every step of writing a text or atomically replaced file (each write, the
// flush, the sync, the close and the rename) is counted; fail_step makes the nth step from
// now fail with an error, and a step hook is called before each step (a test may stop the
// process there, as a crash would).
//
// WriteFailureScope arms the byte limit for one block and always clears it again.
#pragma once
#include <cerrno>
#include <cstddef>

namespace tk::host {

void fail_writes_after(long long bytes, int error = ENOSPC);
// Clears every armed failure and the step hook.
void clear_write_failure();

// How many of `count` bytes may be written now. When fewer than `count`, errno is set to the
// injected error and the allowance is used up.
std::size_t writable_bytes(std::size_t count);

// The step of writing a file that a test may fail or stop at.
enum class WriteStep { write, flush, sync, close, rename };

// The nth step from now (1 = the next) fails with `error`; the steps after it succeed.
void fail_step(long long nth, int error = EIO);
// Called with the number of each step (counting from 1 since the hook was set) and its kind.
using StepHook = void (*)(long long number, WriteStep step);
void set_step_hook(StepHook hook);

// Counts a step: runs the hook, then true with errno set when this step is to fail.
bool step_fails(WriteStep step);

class WriteFailureScope {
  public:
    explicit WriteFailureScope(long long bytes, int error = ENOSPC) {
        fail_writes_after(bytes, error);
    }
    ~WriteFailureScope() { clear_write_failure(); }
    WriteFailureScope(const WriteFailureScope&) = delete;
    WriteFailureScope& operator=(const WriteFailureScope&) = delete;
};

}  // namespace tk::host
