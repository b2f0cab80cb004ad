// The few file operations the configuration readers need, on DOS-style paths.
#pragma once
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace tk {

// The whole file, at most `limit` bytes; none when it cannot be opened (errno set).
std::optional<std::string> read_file(const std::string& path, std::size_t limit = 1u << 24);
// Modification time in seconds (DOS resolution); none when the file cannot be read.
std::optional<std::time_t> file_time(const std::string& path);
// Writes a file through a temporary file in the same directory renamed into place.
// 0 on success; -1 when the temporary file cannot be created; -2 on a write error.
int write_file_replacing(const std::string& path, std::string_view bytes);

}  // namespace tk
