// One writer per folder: an exclusive flock on a descriptor of the folder itself, held until
// it is released or the process ends. No lock file is made, so a killed run leaves nothing
// behind, and a folder the program may read but not write can be locked too.
//
// A child process made by fork shares its parent's locks (the descriptor's open file
// description is inherited); taking the same folder again there succeeds at once.
#pragma once
#include <functional>
#include <string_view>

namespace tk::host {

enum class FolderLock {
    taken,     // this process holds the folder now
    busy,      // another process still held it when the wait ran out
    unlocked,  // the folder cannot be opened to be locked: no lock, the caller goes on
};

// Takes the lock on the folder `dos_dir`. While another process holds it, `waiting` is called
// once and the lock is tried again until `wait_ms` milliseconds have passed.
FolderLock lock_folder(std::string_view dos_dir, int wait_ms,
                       const std::function<void()>& waiting = {});

// Releases this process's lock on `dos_dir` (one inherited from a parent stays).
void unlock_folder(std::string_view dos_dir);

// Releases every lock this process took (tests start from none).
void release_folder_locks();

// How long a run waits for another run's lock: TARN_KEL_LOCK_WAIT seconds (default 30,
// 0 = no wait).
int folder_lock_wait_ms();

}  // namespace tk::host
