/*
 * Keeps several processes from working in one folder at once by holding an exclusive flock() on
 * the folder itself. lock_folder() polls until it gets the lock or the time runs out and records
 * the open descriptor in the table held(), which keeps the lock alive. unlock_folder() and
 * release_folder_locks() close descriptors only for the process that recorded them.
 */
#include "host/files/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "host/env.h"
#include "host/files/paths.h"

namespace tk::host {

namespace {

constexpr int RETRY_MS = 50;
constexpr int DEFAULT_WAIT_SECONDS = 30;

struct Held {
    dev_t device;
    ino_t inode;
    int fd;
    pid_t owner;  // the process that took it; a child of it shares it
};

std::vector<Held>& held() {
    static std::vector<Held> locks;
    return locks;
}

bool identify(std::string_view dos_dir, struct stat& st) {
    const auto path = host_path(dos_dir);
    return path && !path->empty() && ::stat(path->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Held* find(const struct stat& st) {
    for (Held& h : held())
        if (h.device == st.st_dev && h.inode == st.st_ino) return &h;
    return nullptr;
}

bool try_lock(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace

FolderLock lock_folder(std::string_view dos_dir, int wait_ms,
                       const std::function<void()>& waiting) {
    struct stat st;
    if (!identify(dos_dir, st)) return FolderLock::unlocked;
    // flock() on a descriptor that already has the lock succeeds at once, also in a child that
    // inherited it. No count is kept, so a single unlock_folder() by the owner ends the lock
    // however often it was taken.
    if (Held* h = find(st); h && try_lock(h->fd)) return FolderLock::taken;
    const auto path = host_path(dos_dir);
    const int fd = ::open(path->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FolderLock::unlocked;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    bool told = false;
    while (!try_lock(fd)) {
        if (errno != EWOULDBLOCK) {
            ::close(fd);
            return FolderLock::unlocked;
        }
        // The deadline is looked at after a failed try, so a wait of 0 still makes one attempt.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return FolderLock::busy;
        }
        // The callback runs at most once, and only when there is really something to wait for.
        if (!told && waiting) waiting();
        told = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(RETRY_MS));
    }
    held().push_back({st.st_dev, st.st_ino, fd, ::getpid()});
    return FolderLock::taken;
}

void unlock_folder(std::string_view dos_dir) {
    struct stat st;
    if (!identify(dos_dir, st)) return;
    auto& locks = held();
    for (auto it = locks.begin(); it != locks.end(); ++it) {
        // The match is by device and inode, so another path to the same folder works too. A child
        // leaves the entry of its parent alone.
        if (it->device == st.st_dev && it->inode == st.st_ino && it->owner == ::getpid()) {
            ::close(it->fd);
            locks.erase(it);
            return;
        }
    }
}

// Needs no paths, so it also frees locks on folders that have since been deleted, which
// unlock_folder() can no longer identify.
void release_folder_locks() {
    auto& locks = held();
    const pid_t self = ::getpid();
    for (auto it = locks.begin(); it != locks.end();) {
        if (it->owner == self) {
            ::close(it->fd);
            it = locks.erase(it);
        } else {
            ++it;
        }
    }
}

int folder_lock_wait_ms() {
    int seconds = DEFAULT_WAIT_SECONDS;
    if (const auto text = get_env("TARN_KEL_LOCK_WAIT")) {
        char* end = nullptr;
        const long value = std::strtol(text->c_str(), &end, 10);
        // The whole text must be a number: "45" gives 45,000 ms, while "45s", "-1" or an empty
        // text leaves 30 seconds. The upper limit of a day, 86,400,000 ms, still fits an int.
        if (end != text->c_str() && *end == '\0' && value >= 0 && value <= 24 * 3600)
            seconds = static_cast<int>(value);
    }
    return seconds * 1000;
}

}  // namespace tk::host
