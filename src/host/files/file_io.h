// Whole-file reads and modification times on DOS-style paths.
#pragma once
#include <cstddef>
#include <ctime>
#include <optional>
#include <string>

namespace tk::host {

// The whole file, at most `limit` bytes; none when it cannot be opened or a read fails (a
// folder, an I/O error), with errno set.
std::optional<std::string> read_file(const std::string& path, std::size_t limit = 1u << 24);
// Modification time in seconds (DOS resolution); none when the file cannot be read.
std::optional<std::time_t> file_time(const std::string& path);

}  // namespace tk::host
