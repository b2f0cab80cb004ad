/*
 * Gives file access on bare POSIX descriptors, with no buffering of its own. A DOS-style path
 * matters only when a handle is made, where open_resolved turns it into a host path; after that
 * the calls work on the integer handle alone, which the caller keeps until raw_close. Both kinds
 * of write share write_all, which differs between them only in the system call passed in.
 */
#include "host/files/raw_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/dos_time.h"
#include "host/files/folder_cache.h"
#include "host/files/paths.h"
#include "host/write_fault.h"

namespace tk::host {

namespace {
// A null path is looked up as an empty one, and a drive without a mapping ends in ENOENT before
// anything is opened.
int open_resolved(const char* path, int flags) {
    auto resolved = host_path(path ? path : "");
    if (!resolved) {
        errno = ENOENT;
        return -1;
    }
    int fd = ::open(resolved->c_str(), flags | O_CLOEXEC, 0644);
    // Only an open with O_CREAT can have made a new name, so plain opens leave the folder cache
    // alone.
    if (fd >= 0 && (flags & O_CREAT)) folder_cache().added(*resolved);
    return fd;
}

// Writes count bytes through `write_some` (bytes, length, bytes done so far), retrying
// after signals and short writes, within what the disk-full test hook allows.
template <class WriteSome>
long write_all(const void* buffer, std::size_t count, WriteSome write_some) {
    const char* p = static_cast<const char*>(buffer);
    const std::size_t allowed = writable_bytes(count);
    // Taken at once, because the writes below may overwrite errno before it is reported.
    const int injected = errno;
    std::size_t done = 0;
    while (done < allowed) {
        ssize_t n = write_some(p + done, allowed - done, done);
        if (n < 0 && errno == EINTR) continue;
        // Bytes already written count for more than the error: if 60 of 100 went out before a
        // failure, the result is 60, and -1 is kept for nothing written.
        if (n <= 0) return done > 0 ? static_cast<long>(done) : -1;
        done += static_cast<std::size_t>(n);
    }
    // With count 10 and allowed 4, four bytes are written and 4 is returned with the injected
    // errno; with allowed 0 the result is -1.
    if (allowed < count) {
        after_short_write();
        errno = injected;
        if (done == 0) return -1;
    }
    return static_cast<long>(done);
}
}  // namespace

int raw_open(const char* path, int mode) {
    int flags = O_RDONLY;
    // Only the low two bits choose the access, so 0x42 opens for reading and writing, and 3 falls
    // back to reading.
    if ((mode & 3) == RAW_WRITE) flags = O_WRONLY;
    if ((mode & 3) == RAW_READ_WRITE) flags = O_RDWR;
    return open_resolved(path, flags);
}

int raw_create(const char* path) {
    return open_resolved(path, O_RDWR | O_CREAT | O_TRUNC);
}

bool raw_close(int handle) {
    return ::close(handle) == 0;
}

// Makes one successful read at most, so the count may be short before the end of the file; 0 means
// the end.
long raw_read(int handle, void* buffer, std::size_t count) {
    ssize_t n;
    do {
        n = ::read(handle, buffer, count);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : static_cast<long>(n);
}

long raw_write(int handle, const void* buffer, std::size_t count) {
    return write_all(buffer, count, [handle](const char* p, std::size_t n, std::size_t) {
        return ::write(handle, p, n);
    });
}

long raw_pread(int handle, void* buffer, std::size_t count, long offset) {
    if (offset < 0) {
        errno = EINVAL;
        return -1;
    }
    char* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(handle, p + done, count - done,
                            static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done > 0 ? static_cast<long>(done) : -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

long raw_pwrite(int handle, const void* buffer, std::size_t count, long offset) {
    if (offset < 0) {
        errno = EINVAL;
        return -1;
    }
    return write_all(
        buffer, count, [handle, offset](const char* p, std::size_t n, std::size_t done) {
            // A retry goes on after the bytes done: offset 100 with 30 written continues at 130.
            return ::pwrite(handle, p, n, static_cast<off_t>(offset) + static_cast<off_t>(done));
        });
}

long raw_seek(int handle, long offset, int origin) {
    // An origin other than RAW_CUR or RAW_END counts from the start.
    int whence = origin == RAW_CUR ? SEEK_CUR : origin == RAW_END ? SEEK_END : SEEK_SET;
    off_t r = ::lseek(handle, offset, whence);
    return r < 0 ? -1L : static_cast<long>(r);
}

long raw_tell(int handle) {
    return raw_seek(handle, 0, RAW_CUR);
}

long raw_length(int handle) {
    struct stat st;
    if (::fstat(handle, &st) != 0) return -1;
    return static_cast<long>(st.st_size);
}

bool raw_sync(int handle) {
    return ::fsync(handle) == 0;
}

bool raw_truncate(int handle, long length) {
    if (length < 0) {
        errno = EINVAL;
        return false;
    }
    int r;
    do {
        r = ::ftruncate(handle, static_cast<off_t>(length));
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

bool raw_get_datetime(int handle, std::uint16_t* date, std::uint16_t* time) {
    struct stat st;
    if (::fstat(handle, &st) != 0) return false;
    DosStamp s = to_dos(st.st_mtime);
    if (date) *date = s.date;
    if (time) *time = s.time;
    return true;
}

bool raw_set_datetime(int handle, std::uint16_t date, std::uint16_t time) {
    std::time_t t = from_dos(DosStamp{date, time});
    struct timespec ts[2];
    // Access and modification time both get this stamp, in whole seconds.
    ts[0].tv_sec = t;
    ts[0].tv_nsec = 0;
    ts[1] = ts[0];
    return ::futimens(handle, ts) == 0;
}

}  // namespace tk::host
