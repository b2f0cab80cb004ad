/*
 * Lists a host folder once, picks out temporary files whose writers are gone, and reads files
 * through one descriptor so that bytes and identity belong together. The clean-up goes from the
 * listing through the parse of each name to checks of file type, age and process, and unlinks just
 * the names that pass them all. Both whole-file readers share one opener, which takes the identity
 * again after the read. Text lines are views into the caller's bytes. The block splitter keeps
 * only a cut line between calls, so finish must follow the last take.
 */
#include "host/files/folder_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <limits>
#include <memory>

#include "host/clock.h"
#include "host/files/dos_case.h"
#include "host/files/file_io.h"
#include "host/files/folder_cache.h"

namespace tk::host {

namespace {

// Ten digits at most keep the value below 10^10, which std::stol can return in a 64-bit long
// without throwing. Empty text is refused too, as stol would throw on it.
bool all_digits(std::string_view s) {
    return !s.empty() && s.size() <= 10 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Signal 0 delivers nothing and only tests whether the process exists. An error other than ESRCH,
// such as EPERM for another user's process, counts as running, so its file is kept.
bool process_running(long pid) {
    if (pid <= 0) return true;  // not a process of ours: never touch it
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

long long ns_of(const timespec& t) {
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

FileIdentity identity_from(const struct stat& st) {
    return FileIdentity{true,
                        static_cast<unsigned long long>(st.st_dev),
                        static_cast<unsigned long long>(st.st_ino),
                        static_cast<long long>(st.st_size),
                        ns_of(st.st_mtim),
                        ns_of(st.st_ctim)};
}

}  // namespace

// For ".DATA.TXT.tk123-c4" the last ".tk" is at 9, so the target is the 8 characters "DATA.TXT",
// the pid 123 and the counter "4" once its "c" is dropped. Searching from the end lets a target
// contain ".tk" itself. `target` is a view into `name` and lives no longer than it; both results
// stay untouched on false.
bool parse_temporary_name(std::string_view name, std::string_view& target, long& pid) {
    if (name.size() < 2 || name[0] != '.') return false;
    const std::size_t tk = name.rfind(".tk");
    // At least one character of target must stand between the leading dot and ".tk".
    if (tk == std::string_view::npos || tk < 2) return false;
    std::string_view tail = name.substr(tk + 3);
    const std::size_t dash = tail.find('-');
    if (dash == std::string_view::npos) return false;
    std::string_view digits = tail.substr(0, dash), counter = tail.substr(dash + 1);
    if (!counter.empty() && counter[0] == 'c') counter.remove_prefix(1);
    if (!all_digits(digits) || !all_digits(counter)) return false;
    target = name.substr(1, tk - 1);
    pid = std::stol(std::string(digits));
    return true;
}

bool FolderNames::read(std::string_view host_dir) {
    dir_ = std::string(host_dir);
    if (!dir_.empty() && dir_.back() != '/') dir_ += '/';
    // Emptied before the lookup, so a failed read does not leave the names of an earlier folder
    // behind.
    names_ = FoldedNames();
    // The folder cache reads the folder only when it may have changed since it last did;
    // its names are in the order kept here already.
    const FoldedNames* folder = folder_cache().names(std::string(host_dir));
    if (!folder) return false;
    // A copy, so that a later add changes this list and not the cache's.
    names_ = *folder;
    return true;
}

std::optional<std::string> FolderNames::find(std::string_view name) const {
    // The exact name, else the first in byte order of those equal without regard to case.
    return names_.pick(name);
}

std::string FolderNames::path_of(std::string_view name) const {
    auto on_disk = find(name);
    return dir_ + (on_disk ? *on_disk : std::string(name));
}

void FolderNames::add(std::string_view name) {
    names_.add(name);
}

// Name tests come first, so only matching names cost an lstat. With a minimum age of 300, a file
// changed 299 seconds ago stays and one changed 300 seconds ago goes on to the process check.
std::vector<std::string> find_stale_temporaries(const FolderNames& folder,
                                                const std::function<bool(std::string_view)>& target,
                                                int min_age_seconds) {
    const long own = static_cast<long>(::getpid());
    const std::time_t now = host::now();
    std::vector<std::string> stale;
    for (const FolderName& entry : folder.names()) {
        const std::string& name = entry.name;
        std::string_view of;
        long pid = 0;
        // This process's own temporaries are passed over whatever their age, as a write may still
        // be using them.
        if (!parse_temporary_name(name, of, pid) || pid == own || !target(of)) continue;
        const std::string path = folder.dir() + name;
        struct stat st;
        // lstat does not follow links, so a symbolic link with such a name is no regular file here
        // and is left alone.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // The status change time: a copy gets its source's modification time before it is
        // renamed, so only this one says when it was last worked on.
        if (now - st.st_ctim.tv_sec < min_age_seconds) continue;
        // Process ids are reused: a leftover whose number now belongs to some other running
        // process stays until that one ends.
        if (process_running(pid)) continue;
        stale.push_back(name);
    }
    return stale;
}

int remove_stale_temporaries(const FolderNames& folder,
                             const std::function<bool(std::string_view)>& target,
                             int min_age_seconds) {
    int removed = 0;
    for (const std::string& name : find_stale_temporaries(folder, target, min_age_seconds))
        if (::unlink((folder.dir() + name).c_str()) == 0) ++removed;
    return removed;
}

// Follows symbolic links, so this is the identity of the target. A failed stat gives the default
// value, and two such values compare equal.
FileIdentity identity_of(const std::string& host_path) {
    struct stat st;
    if (::stat(host_path.c_str(), &st) != 0) return FileIdentity{};
    return identity_from(st);
}

HeldFile::~HeldFile() {
    if (fd_ >= 0) ::close(fd_);
}

// The file held before is closed first, so it is given up even when the new open fails.
bool HeldFile::open(const std::string& host_path) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
    return fd_ >= 0;
}

FileIdentity HeldFile::identity() const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return FileIdentity{};
    return identity_from(st);
}

// pread takes its own offset and leaves the descriptor's position alone, so calls do not affect
// each other. An offset at or past the end gives true with `out` empty; after an error `out` keeps
// the bytes read up to then.
bool HeldFile::read_from(long long offset, std::string& out) const {
    out.clear();
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
}

bool is_read_only_file(const std::string& host_path) {
    struct stat st;
    return ::stat(host_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

namespace {

// Opens a file (not a folder) for reading and hands its descriptor and status to `read`; `id`
// is the file's identity after the read. False, with errno of the failure, when it cannot be
// opened, is a folder, or `read` fails.
bool read_identified(const std::string& host_path, FileIdentity& id,
                     const std::function<bool(int fd, const struct stat& st)>& read) {
    id = FileIdentity{};
    const int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    // Set before the read, so that `id.exists` is already true if the read then fails.
    if (ok) id = identity_from(st);
    // Opening a folder read-only succeeds, so it has to be refused by its type.
    if (ok && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        ok = false;
    }
    if (ok) ok = read(fd, st);
    // The status is taken again because the file may have grown during the read; the first one
    // would then describe an older state.
    if (ok) ok = ::fstat(fd, &st) == 0;
    if (ok) id = identity_from(st);
    // close may change errno, so the value the caller is to see is kept across it.
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

}  // namespace

bool read_whole_file(const std::string& host_path, std::string& bytes, FileIdentity& id) {
    bytes.clear();
    return read_identified(host_path, id, [&](int fd, const struct stat& st) {
        WholeFile got = read_whole(fd, std::numeric_limits<std::size_t>::max(),
                                   st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0);
        // Moved out before the result is checked, so the caller gets what was read on failure too.
        bytes = std::move(got.bytes);
        if (got.ok()) return true;
        errno = got.error;
        return false;
    });
}

// Blocks taken before a failed read have already been handed over, so a caller must be ready to
// drop them on false. Each view points into a buffer the next read overwrites.
bool read_file_blocks(const std::string& host_path, FileIdentity& id,
                      const std::function<void(std::string_view)>& take) {
    return read_identified(host_path, id, [&](int fd, const struct stat&) {
        std::string block(std::size_t{1} << 17, '\0');
        for (;;) {
            const ssize_t n = ::read(fd, block.data(), block.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) return true;
            take(std::string_view(block.data(), static_cast<std::size_t>(n)));
        }
    });
}

// "a\r\nb" gives "a" and then "b". "a\n" gives one line, with no empty line after it, while "\n\n"
// gives two empty ones.
bool next_text_line(std::string_view& rest, std::string_view& line) {
    if (rest.empty()) return false;
    const std::size_t lf = rest.find('\n');
    if (lf == std::string_view::npos) {
        line = rest;
        rest = {};
        return true;
    }
    line = rest.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    rest.remove_prefix(lf + 1);
    return true;
}

namespace {

void each_text_line(std::string_view bytes, const TextLineBlocks::Each& each) {
    std::string_view line;
    while (next_text_line(bytes, line))
        each(line);
}

}  // namespace

// Between calls `cut_` holds the start of one line and no LF. Blocks "ab\r" and "\ncd" show it:
// the first is kept whole, the second completes "ab\r\n", which gives the line "ab", and "cd"
// waits. The views passed to `each` are valid only during the call.
void TextLineBlocks::take(std::string_view block, const Each& each) {
    if (!cut_.empty()) {
        const std::size_t lf = block.find('\n');
        if (lf == std::string_view::npos) {
            cut_.append(block);
            return;
        }
        // The LF goes in as well, so that next_text_line can drop a CR that ended the block
        // before.
        cut_.append(block.substr(0, lf + 1));
        each_text_line(cut_, each);
        cut_.clear();
        block.remove_prefix(lf + 1);
    }
    const std::size_t last = block.rfind('\n');
    if (last == std::string_view::npos) {
        cut_.assign(block);
        return;
    }
    each_text_line(block.substr(0, last + 1), each);
    cut_.assign(block.substr(last + 1));
}

// Swapping with an empty string gives the memory back and leaves the object ready for another
// file.
void TextLineBlocks::finish(const Each& each) {
    each_text_line(cut_, each);
    std::string().swap(cut_);
}

int remove_leftovers_in(std::string_view host_dir) {
    FolderNames folder;
    if (!folder.read(host_dir)) return 0;
    return remove_stale_temporaries(
        folder, [](std::string_view) { return true; }, LEFTOVER_AGE_SECONDS);
}

}  // namespace tk::host
