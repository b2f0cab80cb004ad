// Where a path really leads: through symbolic links, as the kernel resolves it, compared
// with the folders of the drive map. Used to keep a remote caller on the drive map and away
// from chosen folders whatever a name, a record or a link says.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tk::host {

// A directory typed or read from a record, as a DOS path relative to `base` (a directory):
// empty `typed` gives `base`; one with a drive letter stays as it is; one without a drive is
// on the drive of `base`; when `base` has no drive (a folder outside the drive map) only
// folders below `base` are reached and a ".." component gives empty (refused). Empty also
// when `base` is empty.
std::string directory_on_base_drive(const std::string& typed, const std::string& base);

// The real host path (every link resolved) of an existing DOS path; none when it does not
// exist or cannot be resolved.
[[nodiscard]] std::optional<std::string> real_location(std::string_view dos_path);

// The real host path of an open descriptor (its /proc link); none when it cannot be read.
[[nodiscard]] std::optional<std::string> real_location_of(int fd);

// True when the real host path `real` is one of the drive map's folders or lies below one.
[[nodiscard]] bool inside_drive_map(const std::string& real);

// For a host path that is a symbolic link: its real target when that lies on the drive map,
// none when it leads outside it or nowhere (`outside` set). A path that is no link is its
// own place (`outside` false, the path returned as it is).
[[nodiscard]] std::optional<std::string> link_target_on_map(const std::string& host_path,
                                                            bool& outside);

// True when real host path `real` is `dir_real` or lies below it (both already resolved).
[[nodiscard]] bool lies_within(const std::string& real, const std::string& dir_real);

}  // namespace tk::host
