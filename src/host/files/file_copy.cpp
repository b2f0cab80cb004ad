/*
 * Copies a file by way of a temporary file that is renamed over the target. The calls go in order:
 * open_source and create_target, then read and write in turn until read gives 0, then commit. The
 * two descriptors and temp_path_ record what is still open or left to remove, and the destructor
 * cleans up from them.
 */
#include "host/files/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/files/file_replace.h"
#include "host/files/paths.h"
#include "host/write_fault.h"

namespace tk::host {

namespace {

// Resetting fd makes a second call harmless, and keeping errno lets the caller still see the error
// that led to the cleanup.
void close_keeping_errno(int& fd) {
    if (fd < 0) return;
    const int error = errno;
    ::close(fd);
    fd = -1;
    errno = error;
}

}  // namespace

FileCopy::~FileCopy() {
    abandon();
    close_keeping_errno(source_);
}

void FileCopy::abandon() {
    close_keeping_errno(temp_);
    // A non-empty temp_path_ means a temporary file of this object is still to be removed.
    if (!temp_path_.empty()) {
        const int error = errno;
        ::unlink(temp_path_.c_str());
        errno = error;
        temp_path_.clear();
    }
}

bool FileCopy::open_source(std::string_view dos_path) {
    auto path = host_path(dos_path);
    if (!path || path->empty()) {
        errno = ENOENT;
        return false;
    }
    source_ = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    return source_ >= 0;
}

long long FileCopy::source_length() const {
    struct stat st;
    if (source_ < 0 || ::fstat(source_, &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

bool FileCopy::create_target(std::string_view dos_path) {
    auto path = host_path(dos_path);
    if (!path || path->empty()) {
        errno = ENOENT;
        return false;
    }
    target_path_ = *path;
    const PathParts parts = split_path(target_path_);
    static unsigned counter = 0;
    for (int tries = 0; tries < 100; ++tries) {
        std::string temp = std::string(parts.dir) + "." + std::string(parts.name) + ".tk" +
                           std::to_string(::getpid()) + "-" + std::to_string(counter++);
        // O_EXCL refuses a name that already exists, and the loop then tries the next number. For
        // A.TXT in process 123 the first name is ".A.TXT.tk123-0".
        temp_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (temp_ >= 0) {
            temp_path_ = temp;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

long FileCopy::read(char* buffer, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(source_, buffer, size);
        if (n < 0 && errno == EINTR) continue;
        return static_cast<long>(n);
    }
}

bool FileCopy::write(const char* buffer, std::size_t size) {
    // A write may take fewer bytes than asked, so the loop goes on with the rest.
    while (size > 0) {
        const std::size_t allowed = writable_bytes(size);
        if (allowed == 0) return false;
        ssize_t n = ::write(temp_, buffer, allowed);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        buffer += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool FileCopy::commit() {
    struct stat st;
    bool ok = temp_ >= 0 && source_ >= 0 && ::fstat(source_, &st) == 0;
    if (ok) {
        const timespec times[2] = {st.st_atim, st.st_mtim};
        // Flushed before the rename, so that the target's name does not lead to data not yet on
        // disk. The times are set after the last write, which would change them again.
        ok = ::fsync(temp_) == 0 && ::futimens(temp_, times) == 0;
    }
    if (ok) {
        ok = ::close(temp_) == 0;
        // Cleared even when close fails, so abandon does not close the number again but still
        // removes the file.
        temp_ = -1;
    }
    if (ok) ok = ::rename(temp_path_.c_str(), target_path_.c_str()) == 0;
    if (!ok) {
        abandon();
        return false;
    }
    // The temporary name is gone after the rename; forgetting it keeps the destructor from trying
    // to unlink it.
    temp_path_.clear();
    return sync_parent_directory(target_path_);
}

}  // namespace tk::host
