// Whole-file reads and modification times on DOS-style paths.
#pragma once
#include <cstddef>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace tk::host {

// What reading a whole file gives: all its bytes, or the system's error and no bytes (what
// came before a failed read is not the file).
struct WholeFile {
    std::string bytes;
    int error = 0;  // errno of the failure; 0 when the whole file was read
    [[nodiscard]] bool ok() const { return error == 0; }
};

// The one whole-file read: the open descriptor from its start to its end, at most `limit`
// bytes, read with pread so that its position stays (a descriptor that cannot seek is read
// from where it is). `size_hint`, the size the file is known to have, reserves the room once.
[[nodiscard]] WholeFile read_whole(int fd,
                                   std::size_t limit = std::numeric_limits<std::size_t>::max(),
                                   std::size_t size_hint = 0);

// The whole file, at most `limit` bytes; none when it cannot be opened or a read fails (a
// folder, an I/O error), with errno set.
[[nodiscard]] std::optional<std::string> read_file(const std::string& path,
                                                   std::size_t limit = 1u << 24);
// Modification time in seconds (DOS resolution); none when the file cannot be read.
[[nodiscard]] std::optional<std::time_t> file_time(const std::string& path);

}  // namespace tk::host
