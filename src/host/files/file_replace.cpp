/*
 * Gives files new names by rename, hard link or temporary copy, then syncs the parent directory so
 * that the name lasts. The dos_ functions resolve both paths and pass them to the host_ functions;
 * linking tries link() first and turns to a copy only for the errors links_refused() lists. Final
 * names are entered in the shared folder_cache() as they appear or go, so later lookups agree with
 * the disk. Failures travel as false plus errno, which is why clean-up steps take care to preserve
 * errno.
 */
#include "host/files/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "host/call_fault.h"
#include "host/files/folder_cache.h"
#include "host/files/paths.h"
#include "host/write_fault.h"

namespace tk::host {

namespace {

// Keeps errno of the first failure across clean-up calls.
class SavedErrno {
  public:
    // Takes errno as it stands now, so the object must be created after the failing call and
    // before the first clean-up call.
    SavedErrno() : error_(errno) {}
    ~SavedErrno() { errno = error_; }
    SavedErrno(const SavedErrno&) = delete;
    SavedErrno& operator=(const SavedErrno&) = delete;

  private:
    int error_;
};

// Owns one descriptor and closes it at the end of the scope; a negative value means there is none.
// Copying is deleted because two owners would close the same number twice.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            // close() may set errno, while a function returning false through this destructor
            // still has to report its own error.
            SavedErrno keep;
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // The caller must close what it gets; the destructor then sees -1 and does nothing.
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        if (host_call_fails(HostCall::write)) return false;
        // A round may write less than asked: with 100 bytes left and 40 written, data moves on by
        // 40 and the next round asks for 60. A limit of 0 counts as failure, since the loop would
        // otherwise turn without progress.
        std::size_t allowed = writable_bytes(size);
        if (allowed == 0) return false;
        ssize_t n = ::write(fd, data, allowed);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A second name is only made when its folder is synced; otherwise it goes again, so that a
// failure leaves no name the caller did not get.
bool synced_or_removed(const std::string& target) {
    if (sync_parent_directory(target)) return true;
    SavedErrno keep;
    if (::unlink(target.c_str()) == 0) folder_cache().removed(target);
    return false;
}

// The copy half of dos_link_or_copy: `source` and `target` are host paths.
bool copy_beside(const std::string& source, const std::string& target) {
    Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return false;
    struct stat st;
    if (::fstat(in.get(), &st) != 0) return false;
    PathParts parts = split_path(target);
    static unsigned counter = 0;
    std::string temp;
    int fd = -1;
    // For directory "/d/", name "A.TXT", process 41 and counter 0 the name is "/d/.A.TXT.tk41-c0".
    // O_EXCL makes open() fail with EEXIST on a name already there, and only that error leads to
    // another try with the next counter.
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        temp = std::string(parts.dir) + "." + std::string(parts.name) + ".tk" +
               std::to_string(::getpid()) + "-c" + std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return false;
    Descriptor out(fd);
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        if (!write_all(out.get(), buffer.data(), static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
    }
    // The times are set after the last write, because a further write would move the modification
    // time again.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ok = ok && !host_call_fails(HostCall::sync) && ::fsync(out.get()) == 0;
    ok = ok && !host_call_fails(HostCall::time) && ::futimens(out.get(), times) == 0;
    // close() is called by hand because it can report a late write error; release() keeps the
    // destructor from closing the descriptor a second time.
    if (ok) ok = !host_call_fails(HostCall::close) && ::close(out.release()) == 0;
    // The flag makes the refusal of an existing target part of the rename itself, so a target
    // created since the caller's lstat() is not overwritten here.
    if (ok &&
        (host_call_fails(HostCall::rename) ||
         ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)) {
        if (errno == EINVAL || errno == ENOSYS) {
            // No RENAME_NOREPLACE here: link() refuses an existing name just as well.
            ok = ::link(temp.c_str(), target.c_str()) == 0 ||
                 (errno != EEXIST && ::rename(temp.c_str(), target.c_str()) == 0);
            // After link() the data has two names, and the temporary one has to go.
            if (ok) ::unlink(temp.c_str());
        } else {
            ok = false;
        }
    }
    if (!ok) {
        SavedErrno keep;
        ::unlink(temp.c_str());
        return false;
    }
    return synced_or_removed(target);
}

// These errors mean that a link cannot be made here though a copy still may. Others, such as
// ENOENT for a missing source, go back to the caller without a copy being tried.
bool links_refused(int error) {
    return error == EPERM || error == EXDEV || error == EMLINK || error == ENOTSUP ||
           error == EOPNOTSUPP || error == ENOSYS || error == EACCES;
}

}  // namespace

bool sync_parent_directory(std::string_view host_file_path) {
    std::string dir(split_path(host_file_path).dir);
    if (dir.empty()) dir = ".";
    if (host_call_fails(HostCall::folder_sync)) return false;
    Descriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that may be written but not read cannot be opened to be synced: as with a
    // filesystem that cannot sync a folder, the sync is left to the system.
    if (fd.get() < 0) return errno == EACCES;
    // Some filesystems cannot sync a directory; that is no failure of the data.
    if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != EROFS) return false;
    return true;
}

bool host_replace(const std::string& from, const std::string& to) {
    if (host_call_fails(HostCall::rename) || ::rename(from.c_str(), to.c_str()) != 0) return false;
    // The cache is told before the sync, because the rename has already happened even if the sync
    // then fails.
    folder_cache().renamed(from, to);
    return sync_parent_directory(to);
}

bool host_link_or_copy(const std::string& from, const std::string& to) {
    struct stat st;
    // lstat() does not follow links, so a symbolic link whose target is gone still counts as an
    // existing name.
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    if (host_call_fails(HostCall::link)) return false;
    if (::link(from.c_str(), to.c_str()) == 0) {
        // The name goes in before the sync, so that the removal in synced_or_removed() finds it
        // and takes it out again if the sync fails.
        folder_cache().added(to);
        return synced_or_removed(to);
    }
    if (!links_refused(errno)) return false;
    const bool made = copy_beside(from, to);
    if (made) folder_cache().added(to);
    return made;
}

bool host_link_or_copy_over(const std::string& from, const std::string& to) {
    const PathParts parts = split_path(to);
    static unsigned counter = 0;
    std::string temp;
    for (int tries = 0;; ++tries) {
        // The "-r" names are targets for host_link_or_copy(), whose copy path puts its own "-c"
        // name around them: ".A.TXT.tk41-r0" is first written as "..A.TXT.tk41-r0.tk41-c0".
        temp = std::string(parts.dir) + "." + std::string(parts.name) + ".tk" +
               std::to_string(::getpid()) + "-r" + std::to_string(counter++);
        if (host_link_or_copy(from, temp)) break;
        if (errno != EEXIST || tries >= 100) return false;
    }
    if (!host_replace(temp, to)) {
        const int error = errno;
        ::unlink(temp.c_str());
        folder_cache().removed(temp);
        errno = error;
        return false;
    }
    return true;
}

bool dos_replace(std::string_view from, std::string_view to) {
    auto source = host_path(from);
    auto target = host_path(to);
    if (!source || !target || source->empty() || target->empty()) {
        errno = ENOENT;
        return false;
    }
    return host_replace(*source, *target);
}

bool dos_link_or_copy(std::string_view from, std::string_view to) {
    auto source = host_path(from);
    auto target = host_path(to);
    if (!source || !target || source->empty() || target->empty()) {
        errno = ENOENT;
        return false;
    }
    return host_link_or_copy(*source, *target);
}

}  // namespace tk::host
