// The W command: a plain listing of any directory on the drives of the drive map, with a
// file mask, paged and interruptible with ^C.
#pragma once
#include <string>

namespace tk {

struct EditorSession;

// The directory the operator typed, as it is searched: the area's directory when empty,
// and on the area's drive when it names no drive. Empty when it cannot be reached from
// the area (an area without a drive letter and a typed path that leaves its directory).
std::string raw_directory_path(const std::string& typed, const std::string& area_directory);

void raw_directory(EditorSession& session);  // W

}  // namespace tk
