// DOS-style paths on the host: drive letters through TARN_KEL_DRIVES, "\" and "/" as
// separators, components matched exactly first and then without regard to ASCII case.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tk::host {

// The host path for a DOS-style path. Existing components are found case-insensitively;
// components that do not exist are kept as given (so a file can be created). Empty when the
// path names a drive that has no mapping.
[[nodiscard]] std::optional<std::string> host_path(std::string_view dos_path);
// The host path of the plain name `name` in the host folder `host_dir` (as host_path gave
// it), found as host_path finds a component: for a caller that has resolved the folder
// already and looks up several names in it.
[[nodiscard]] std::string host_path_in(const std::string& host_dir, std::string_view name);

// The host directory drive `letter` is mapped to by TARN_KEL_DRIVES ("C=/srv/bbs;D=/mnt/cd",
// letters without regard to case, read from the environment on every call); empty when the
// drive has no mapping.
[[nodiscard]] std::optional<std::string> drive_root(char letter);

// A DOS path split after its last separator (or after the drive colon): the directory part
// keeps that separator ("C:\FILES\" and "*.ZIP"; "C:" and "X.TXT"; "" and "X.TXT").
struct PathParts {
    std::string_view dir;
    std::string_view name;
};
PathParts split_path(std::string_view dos_path);

// The host working directory with a trailing '/'.
std::string current_directory();

// True when the directories of both paths are on the same filesystem. A path that does not
// exist (a file yet to be made) counts by its parent directory.
[[nodiscard]] bool same_drive(std::string_view a, std::string_view b);

// Free bytes on the filesystem holding the directory, or -1 when it cannot be read.
long long free_space(std::string_view dos_dir);

// DOS services: true when done, false with errno on failure. Rename refuses an existing
// target (EEXIST), also one that differs from the new name only in case. A path on an
// unmapped drive fails with ENOENT.
[[nodiscard]] bool dos_rename(std::string_view from, std::string_view to);
[[nodiscard]] bool dos_delete(std::string_view path);
[[nodiscard]] bool dos_mkdir(std::string_view path);
[[nodiscard]] bool dos_chdir(std::string_view path);
[[nodiscard]] bool dos_exists(std::string_view path);
// What a path names: a directory, anything else, or nothing (errno ENOENT when no such name
// exists, another code when it cannot be looked up).
enum class PathKind { none, directory, other };
[[nodiscard]] PathKind dos_path_kind(std::string_view path);
// True when both paths exist and are one file or directory (same device and inode), however
// differently they are written: separators, drives mapped to one folder, symbolic links.
[[nodiscard]] bool same_file(std::string_view a, std::string_view b);

// A name read from a listing, record, archive or caller is usable only when it is a plain
// name: no path separator, no drive colon, not "." or "..", not empty.
[[nodiscard]] bool is_plain_name(std::string_view name);

}  // namespace tk::host
