// The V command: the members of the archive under the cursor, one line each with name,
// length, method, compressed size, ratio, date, time and CRC, then the totals; with its
// own line pager.
#pragma once
#include <cstdint>

namespace tk {

struct EditorSession;

// 0 when a listing was shown or nothing was done, -1 when the file is not a valid archive.
int view_archive(EditorSession& session);
// The key of the command loop.
void view_archive_command(EditorSession& session);

// Counts a member line against the limit, asking "More?" when it is reached: 0 to stop,
// otherwise nonzero. Remote: a lost carrier ends the run, a waiting ^C stops.
int archive_pager(int& counter, int& limit);

// 100 - compressed x 100 / length, truncated; 0 for an empty member or no compressed bytes.
int compression_ratio(std::int64_t compressed, std::int64_t length);

}  // namespace tk
