// Test hooks for failures while files are written. Off unless a test arms them.
//
// Disk full: after a given number of bytes every host write (raw_write, TextWriter::write,
// AtomicFileWriter::write) fails with an injected error, as a full disk would.
//
//     tk::host::fail_writes_after(100);      // 100 more bytes succeed, then ENOSPC
//     ... save, expect the failure to be reported and the old file kept ...
//     tk::host::clear_write_failure();
//
// Failing or stopping at single steps of writing a file: host/call_fault.h.
//
// WriteFailureScope arms the byte limit for one block and always clears it again.
#pragma once
#include <cerrno>
#include <cstddef>

namespace tk::host {

void fail_writes_after(long long bytes, int error = ENOSPC);
// As above, but the process is killed (SIGKILL) once the allowance is used up, right after
// the part of the write that still fitted: a crash in the middle of a write.
void kill_after_writes(long long bytes);
// As fail_writes_after, but only the one write that goes past the allowance fails (what of it
// fitted is written); later writes succeed again: a passing I/O error.
void fail_one_write_after(long long bytes, int error = EIO);
// Whether an armed failure has been used since it was armed.
[[nodiscard]] bool write_failure_happened();
// Called by the writers after a short write that writable_bytes allowed; kills the process
// when kill_after_writes armed it.
void after_short_write();
void clear_write_failure();

// How many of `count` bytes may be written now. When fewer than `count`, errno is set to the
// injected error and the allowance is used up.
std::size_t writable_bytes(std::size_t count);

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
