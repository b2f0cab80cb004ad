// The C and M commands: copy or move the line under the cursor or the tagged lines to
// another place in the listing, or the files with their entries to another area.
#pragma once
#include <string>

namespace tk {

struct EditorSession;

class AreaAppender;
struct ListingLine;

void copy_command(EditorSession& session);  // C
void move_command(EditorSession& session);  // M

// The whole command; MODE_COPY or MODE_MOVE is already set.
void copy_move(EditorSession& session);

// What became of a line's file and entry sent to another area.
enum class Transfer {
    kept,   // copied there, or declined: the line stays here
    moved,  // both are there now: the caller takes the line out of this listing
    failed  // reported; the line stays (showing its file gone when it could not come back)
};

// Copies or moves the file of line `index` with its entry to the appender's area. The
// listing keeps its lines either way, so the indexes of a run over tagged lines stay good.
[[nodiscard]] Transfer transfer_file(EditorSession& session, AreaAppender& destination, int index);

// Copies file `from` to `to` (asking before an existing `to` is overwritten, which is
// replaced only by a complete copy). `line` is the listing line of `from`; `destination`,
// when given, knows the destination folder. False when nothing was copied (reported or
// declined).
[[nodiscard]] bool copy_file(const std::string& from, const std::string& to,
                             const ListingLine& line, AreaAppender* destination = nullptr);

// 0 when `to` does not exist, else the answer to "File already exists! Overwrite?" ('Y'
// also for Enter alone; -1 when cancelled).
int confirm_overwrite(const std::string& from, const std::string& to, const ListingLine& line,
                      AreaAppender* destination = nullptr);

// Moves line `index` to just before the current line; inserts a copy of it there.
void move_line(EditorSession& session, int index);
void copy_line(EditorSession& session, int index);

}  // namespace tk
