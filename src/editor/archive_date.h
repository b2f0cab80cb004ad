// The ^B command: an archive takes the date and time of its newest member, on the disk
// and in its listing line.
#pragma once
#include "editor/archive_source.h"
#include "host/dos_time.h"

namespace tk {

struct EditorSession;

// The newest (date, time) of the archive's members, the format chosen by the first byte
// (0x1A ARC/PAK, "P" ZIP, "Z" ZOO, "`" ARJ, anything else LHARC); false when the bytes
// are not of that format or hold no member.
bool newest_member_stamp(const ByteSource& src, host::DosStamp& newest);

void archive_date(EditorSession& session);  // ^B

}  // namespace tk
