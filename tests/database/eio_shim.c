/* Loaded into the real program (LD_PRELOAD) by a test: the TK_EIO_AT-th write to a file whose
 * name ends with TK_EIO_NAME fails with EIO, as a failing disk would make it; every other
 * write goes through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static long writes_seen = 0;

static int fails_now(int fd) {
    const char* name = getenv("TK_EIO_NAME");
    const char* at = getenv("TK_EIO_AT");
    if (!name || !at) return 0;
    char link[64], target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return 0;
    target[n] = '\0';
    const size_t len = strlen(name);
    if ((size_t)n < len || strcmp(target + n - len, name) != 0) return 0;
    if (++writes_seen != atol(at)) return 0;
    errno = EIO;
    return 1;
}

ssize_t write(int fd, const void* buf, size_t count) {
    static ssize_t (*real)(int, const void*, size_t);
    if (!real) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    return fails_now(fd) ? -1 : real(fd, buf, count);
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
    static ssize_t (*real)(int, const void*, size_t, off_t);
    if (!real) real = (ssize_t(*)(int, const void*, size_t, off_t))dlsym(RTLD_NEXT, "pwrite");
    return fails_now(fd) ? -1 : real(fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off_t offset) {
    return pwrite(fd, buf, count, offset);
}

ssize_t pwritev(int fd, const struct iovec* iov, int n, off_t offset) {
    static ssize_t (*real)(int, const struct iovec*, int, off_t);
    if (!real) real = (ssize_t(*)(int, const struct iovec*, int, off_t))dlsym(RTLD_NEXT, "pwritev");
    return fails_now(fd) ? -1 : real(fd, iov, n, offset);
}

ssize_t pwritev64(int fd, const struct iovec* iov, int n, off_t offset) {
    return pwritev(fd, iov, n, offset);
}
