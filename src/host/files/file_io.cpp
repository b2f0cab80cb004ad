#include "host/files/file_io.h"

#include <algorithm>
#include <cerrno>

#include "host/dos_time.h"
#include "host/files/raw_file.h"

namespace tk::host {

std::optional<std::string> read_file(const std::string& path, std::size_t limit) {
    int handle = raw_open(path.c_str(), RAW_READ);
    if (handle < 0) return std::nullopt;
    std::string bytes;
    char buffer[8192];
    long n = 0;
    while (bytes.size() < limit &&
           (n = raw_read(handle, buffer, std::min(sizeof buffer, limit - bytes.size()))) > 0)
        bytes.append(buffer, static_cast<std::size_t>(n));
    // A read that fails (a folder, an I/O error) means the file could not be read at all:
    // what came before is not the file.
    const int error = errno;
    raw_close(handle);
    if (n < 0) {
        errno = error;
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::time_t> file_time(const std::string& path) {
    DosStamp stamp;
    if (!file_stamp(path, stamp)) return std::nullopt;
    return from_dos(stamp);
}

}  // namespace tk::host
