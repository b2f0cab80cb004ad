// Where a chain of symbolic links ends: a file that is a link is replaced at its target,
// so the link stays a link.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tk::host {

// The host path of the file that `dos_path` names once every symbolic link in its last
// component is followed (the path itself when it is no link, also when it does not exist
// yet; a dangling link gives the path it points to). None with errno set when the path
// cannot be resolved (an unmapped drive, ELOOP for a chain without end).
[[nodiscard]] std::optional<std::string> link_target(std::string_view dos_path);

}  // namespace tk::host
