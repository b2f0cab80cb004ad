// Replacing a file in one step and keeping a second name for it: the two moves that let a
// save never leave a moment without the old or the new file under its own name.
#pragma once
#include <string>
#include <string_view>

namespace tk::host {

// Renames `from` over `to` in one step, replacing `to` when it exists (a name that differs
// from `to` only in case is the one replaced, so the file keeps the name it had on disk).
// The rename is made durable by a sync of the directory. False with errno on failure (also
// when only the directory sync failed: the rename may then not be on disk).
[[nodiscard]] bool dos_replace(std::string_view from, std::string_view to);

// Gives the file `from` a second name `to` without touching `from`: a hard link, or where
// the filesystem refuses links (vfat, CIFS, another device) a copy that is written beside
// `to` under a temporary name, flushed, given the modification time of `from` and renamed
// into place, so `to` is never seen torn. Refuses an existing `to` (EEXIST) as dos_rename
// does. False with errno on failure; `to` does not exist then.
[[nodiscard]] bool dos_link_or_copy(std::string_view from, std::string_view to);

// Gives the file `from` the name `to`, replacing the file `to` names: a second name (link,
// or copy) made under a temporary name beside `to` and renamed over it, so `to` is never
// absent or torn. False with errno on failure (`to` as it was).
[[nodiscard]] bool host_link_or_copy_over(const std::string& from, const std::string& to);

// The same two for host paths already resolved (no folder is read to find them).
[[nodiscard]] bool host_replace(const std::string& from, const std::string& to);
[[nodiscard]] bool host_link_or_copy(const std::string& from, const std::string& to);

// Syncs the directory of a host path so that renames in it are on disk; false with errno.
[[nodiscard]] bool sync_parent_directory(std::string_view host_file_path);

}  // namespace tk::host
