// The R command: renames the file of the current entry on disk, or makes a wildcard entry
// that gathers the listed files matching its pattern.
#pragma once
#include <string_view>

namespace tk {

struct EditorSession;

// A name R accepts: a plain DOS 8.3 name, or an 8.3 pattern with "*" and "?".
bool valid_new_name(std::string_view name);

void rename_entry(EditorSession& session);  // R

}  // namespace tk
