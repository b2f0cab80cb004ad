#include "host/files/file_append.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "host/files/file_io.h"
#include "host/files/path_confine.h"
#include "host/files/paths.h"
#include "host/write_fault.h"

namespace tk::host {

AppendFile::~AppendFile() {
    (void)close();  // no one to tell here: a caller that cares closes first
}

bool AppendFile::open(std::string_view dos_path) {
    (void)close();  // a file of before, only read or already appended to and synced
    auto path = host_path(dos_path);
    if (!path || path->empty()) {
        errno = ENOENT;
        return false;
    }
    // A link is followed only to a file on the drive map, as a save writes it.
    bool outside = false;
    const auto target = link_target_on_map(*path, outside);
    if (!target) {
        errno = EACCES;
        return false;
    }
    fd_ = ::open(target->c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    return fd_ >= 0;
}

bool AppendFile::read_all(std::string& out) {
    WholeFile got = read_whole(fd_);
    out = std::move(got.bytes);
    if (got.ok()) return true;
    errno = got.error;
    return false;
}

bool AppendFile::append(std::string_view bytes) {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
    std::size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const std::size_t allowed = writable_bytes(bytes.size() - done);
        if (allowed == 0) {
            ok = false;
            break;
        }
        ssize_t n = ::write(fd_, bytes.data() + done, allowed);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (ok) return true;
    const int error = errno;
    if (done > 0) (void)::ftruncate(fd_, st.st_size);
    errno = error;
    return false;
}

bool AppendFile::close() {
    if (fd_ < 0) return true;
    bool ok = ::fsync(fd_) == 0 || errno == EINVAL || errno == EROFS;
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    errno = error;
    return ok;
}

}  // namespace tk::host
