/*
 * Reads, dates and replaces files named by DOS-style paths, using the host layer for path
 * translation and raw access. The functions share no state, and failures come back as an empty
 * optional or a negative number.
 */
#include "config/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "host/dos_time.h"
#include "host/paths.h"
#include "host/raw_file.h"

namespace tk {

std::optional<std::string> read_file(const std::string& path, std::size_t limit) {
    int handle = host::raw_open(path.c_str(), host::RAW_READ);
    if (handle < 0) return std::nullopt;
    std::string bytes;
    char buffer[8192];
    long n;
    while (bytes.size() < limit &&
           (n = host::raw_read(handle, buffer, std::min(sizeof buffer, limit - bytes.size()))) > 0)
        bytes.append(buffer, static_cast<std::size_t>(n));
    host::raw_close(handle);
    return bytes;
}

std::optional<std::time_t> file_time(const std::string& path) {
    host::DosStamp stamp;
    if (!host::file_stamp(path, stamp)) return std::nullopt;
    return host::from_dos(stamp);
}

int write_file_replacing(const std::string& path, std::string_view bytes) {
    std::string temp = path + ".tmp";
    int handle = host::raw_create(temp.c_str());
    if (handle < 0) return -1;
    bool ok =
        host::raw_write(handle, bytes.data(), bytes.size()) == static_cast<long>(bytes.size());
    // The close stands first in the test so that the handle is released even after a failed write;
    // a failed close counts as a write error.
    ok = host::raw_close(handle) == 0 && ok;
    auto from = host::host_path(temp);
    auto to = host::host_path(path);
    if (ok && from && to && std::rename(from->c_str(), to->c_str()) == 0) return 0;
    // std::remove can change errno, so the cause of the failure is kept across it.
    int saved = errno;
    if (from) std::remove(from->c_str());
    errno = saved;
    return -2;
}

}  // namespace tk
