/* Loaded into the real program (LD_PRELOAD) by a test: the TK_EIO_AT-th write to a file whose
 * name ends with TK_EIO_NAME fails with EIO, as a failing disk would make it; every other
 * write goes through. With TK_EIO_CALL set to "open" or "fsync", the TK_EIO_AT-th creating
 * open of a path, or sync of a file, whose name contains TK_EIO_NAME fails with EIO instead
 * (a temporary file's name carries its target's name inside it), and no write fails. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static long calls_seen = 0;

/* Whether the call of this kind on `path` is the one to fail; `whole_end` asks for the name
 * at the end of the path rather than anywhere in its last part. */
static int fails_on(const char* kind, const char* path, int whole_end) {
    const char* name = getenv("TK_EIO_NAME");
    const char* at = getenv("TK_EIO_AT");
    const char* call = getenv("TK_EIO_CALL");
    if (!name || !at || !path) return 0;
    if (strcmp(call ? call : "write", kind) != 0) return 0;
    const size_t n = strlen(path), len = strlen(name);
    if (whole_end) {
        if (n < len || strcmp(path + n - len, name) != 0) return 0;
    } else {
        const char* leaf = strrchr(path, '/');
        if (!strstr(leaf ? leaf + 1 : path, name)) return 0;
    }
    if (++calls_seen != atol(at)) return 0;
    errno = EIO;
    return 1;
}

static int fails_now(const char* kind, int fd, int whole_end) {
    char link[64], target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return 0;
    target[n] = '\0';
    return fails_on(kind, target, whole_end);
}

ssize_t write(int fd, const void* buf, size_t count) {
    static ssize_t (*real)(int, const void*, size_t);
    if (!real) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    return fails_now("write", fd, 1) ? -1 : real(fd, buf, count);
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
    static ssize_t (*real)(int, const void*, size_t, off_t);
    if (!real) real = (ssize_t(*)(int, const void*, size_t, off_t))dlsym(RTLD_NEXT, "pwrite");
    return fails_now("write", fd, 1) ? -1 : real(fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off_t offset) {
    return pwrite(fd, buf, count, offset);
}

ssize_t pwritev(int fd, const struct iovec* iov, int n, off_t offset) {
    static ssize_t (*real)(int, const struct iovec*, int, off_t);
    if (!real) real = (ssize_t(*)(int, const struct iovec*, int, off_t))dlsym(RTLD_NEXT, "pwritev");
    return fails_now("write", fd, 1) ? -1 : real(fd, iov, n, offset);
}

ssize_t pwritev64(int fd, const struct iovec* iov, int n, off_t offset) {
    return pwritev(fd, iov, n, offset);
}

int fsync(int fd) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    return fails_now("fsync", fd, 0) ? -1 : real(fd);
}

int open(const char* path, int flags, ...) {
    static int (*real)(const char*, int, ...);
    if (!real) real = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
    mode_t mode = 0;
    if (flags & O_CREAT) {
        va_list ap;
        va_start(ap, flags);
        mode = (mode_t)va_arg(ap, int);
        va_end(ap);
        if (fails_on("open", path, 0)) return -1;
    }
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & O_CREAT) {
        va_list ap;
        va_start(ap, flags);
        mode = (mode_t)va_arg(ap, int);
        va_end(ap);
    }
    return open(path, flags, mode);
}
