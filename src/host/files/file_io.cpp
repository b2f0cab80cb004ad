#include "host/files/file_io.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <unistd.h>

#include "host/dos_time.h"
#include "host/files/raw_file.h"

namespace tk::host {

WholeFile read_whole(int fd, std::size_t limit, std::size_t size_hint) {
    WholeFile got;
    std::string& bytes = got.bytes;
    if (size_hint > 0) bytes.reserve(std::min(size_hint, limit) + 1);
    constexpr std::size_t BLOCK = 1 << 20;
    bool seekable = true;
    off_t offset = 0;
    while (bytes.size() < limit) {
        const std::size_t have = bytes.size();
        // Within the room reserved for the size the file had, so that the bytes read are
        // never moved: a file that grew meanwhile goes on in blocks.
        const std::size_t room = bytes.capacity() - have;
        const std::size_t ask = std::min(room > 0 ? std::min(room, BLOCK) : BLOCK, limit - have);
        bytes.resize(have + ask);
        ssize_t n = seekable ? ::pread(fd, bytes.data() + have, ask, offset)
                             : ::read(fd, bytes.data() + have, ask);
        if (n < 0 && errno == ESPIPE && seekable && offset == 0) {
            seekable = false;
            bytes.resize(have);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            bytes.resize(have);
            continue;
        }
        if (n < 0) {
            got.error = errno != 0 ? errno : EIO;
            bytes.clear();
            return got;
        }
        bytes.resize(have + static_cast<std::size_t>(n));
        if (n == 0) break;
        offset += n;
    }
    return got;
}

std::optional<std::string> read_file(const std::string& path, std::size_t limit) {
    int handle = raw_open(path.c_str(), RAW_READ);
    if (handle < 0) return std::nullopt;
    // A small limit is room enough to reserve: such a file is read with one call.
    constexpr std::size_t SMALL_LIMIT = 1 << 16;
    WholeFile got = read_whole(handle, limit, limit <= SMALL_LIMIT ? limit : 0);
    (void)raw_close(handle);  // a descriptor only read from: its close tells nothing more
    if (!got.ok()) {
        errno = got.error;
        return std::nullopt;
    }
    return std::move(got.bytes);
}

std::optional<std::time_t> file_time(const std::string& path) {
    DosStamp stamp;
    if (!file_stamp(path, stamp)) return std::nullopt;
    return from_dos(stamp);
}

}  // namespace tk::host
