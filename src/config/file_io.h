// The few file operations the configuration readers need, on DOS-style paths.
#pragma once
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/dir_search.h"

namespace tk {

// The whole file, at most `limit` bytes; none when it cannot be opened (errno set).
std::optional<std::string> read_file(const std::string& path, std::size_t limit = 1u << 24);
// Modification time in seconds (DOS resolution); none when the file cannot be read.
std::optional<std::time_t> file_time(const std::string& path);
// The path names an existing file or directory.
bool path_exists(const std::string& path);
// The regular files matching a DOS pattern such as "C:\BBS\SYSTEM*.DAT", in name order.
std::vector<host::DirEntry> matching_files(const std::string& dos_pattern);
// The drive of a bare "X:" has readable free space.
bool drive_present(const std::string& drive);
// Writes a file through a temporary file in the same directory renamed into place.
// 0 on success; -1 when the temporary file cannot be created; -2 on a write error.
int write_file_replacing(const std::string& path, std::string_view bytes);

}  // namespace tk
