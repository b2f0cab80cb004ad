// Thin file-handle calls in the manner of the DOS file services. A call that gives a handle,
// a count or an offset gives -1 on failure; one that only succeeds or fails gives false.
// Either way errno is left set. Paths are DOS-style texts resolved by host_path().
#pragma once
#include <cstddef>
#include <cstdint>

namespace tk::host {

enum RawMode : int {
    RAW_READ = 0,        // open an existing file for reading
    RAW_WRITE = 1,       // open an existing file for writing
    RAW_READ_WRITE = 2,  // open an existing file for reading and writing
};

enum RawOrigin : int { RAW_SET = 0, RAW_CUR = 1, RAW_END = 2 };

int raw_open(const char* path, int mode);
int raw_create(const char* path);  // create or truncate, read and write
[[nodiscard]] bool raw_close(int handle);
long raw_read(int handle, void* buffer, std::size_t count);
long raw_write(int handle, const void* buffer, std::size_t count);
// Reads or writes at a byte offset without moving the file position (one call where a
// seek and a transfer would take two). raw_pread stops early only at the end of the file.
long raw_pread(int handle, void* buffer, std::size_t count, long offset);
long raw_pwrite(int handle, const void* buffer, std::size_t count, long offset);
long raw_seek(int handle, long offset, int origin);
long raw_tell(int handle);
long raw_length(int handle);
// Makes what was written to the file durable (fsync).
[[nodiscard]] bool raw_sync(int handle);
// Cuts the file back (or extends it with zeros) to `length` bytes.
[[nodiscard]] bool raw_truncate(int handle, long length);
// DOS packed date and time of an open file (from and to its modification time).
[[nodiscard]] bool raw_get_datetime(int handle, std::uint16_t* date, std::uint16_t* time);
[[nodiscard]] bool raw_set_datetime(int handle, std::uint16_t date, std::uint16_t time);

}  // namespace tk::host
