#include "host/files/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "host/files/dos_case.h"
#include "host/files/folder_cache.h"

namespace tk::host {

namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

bool has_drive(std::string_view p) {
    return p.size() >= 2 && p[1] == ':' && is_alpha(p[0]);
}

bool exists_exactly(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string join(const std::string& dir, std::string_view name) {
    std::string out = dir;
    if (!out.empty() && out.back() != '/') out += '/';
    out += name;
    return out;
}

// The name in `dir` that stands for `component`: the exact name when it exists, else the
// first in byte order of those equal to it without regard to case. The folder cache answers
// when it knows the folder unchanged; else an exact name needs no read, and only another
// name makes the cache read the folder.
std::optional<std::string> find_component(const std::string& dir, std::string_view component) {
    FolderCache::Known known = folder_cache().lookup_known(dir, component);
    if (known.known) return known.name;
    if (exists_exactly(join(dir, component))) return std::string(component);
    // A folder whose time the program's own delete, rename or create moved (one D after
    // another, each a command): a name it holds as the only match and that is still there is
    // taken without reading the whole folder again. A name it does not hold, or one that has
    // gone, reads it.
    if (auto kept = folder_cache().own_changed_only_name(dir, component))
        if (exists_exactly(join(dir, *kept))) return kept;
    return folder_cache().find(dir, component);
}

}  // namespace

std::optional<std::string> drive_root(char letter) {
    const char* map = std::getenv("TARN_KEL_DRIVES");
    if (!map) return std::nullopt;
    std::string_view rest = map;
    while (!rest.empty()) {
        std::size_t end = rest.find(';');
        std::string_view item = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (item.size() >= 3 && item[1] == '=' && to_upper(item[0]) == to_upper(letter))
            return std::string(item.substr(2));
    }
    return std::nullopt;
}

std::optional<std::string> host_path(std::string_view dos_path) {
    std::string out;
    std::string_view rest = dos_path;
    // On a mapped drive ".." is taken by name and never climbs above the drive's root.
    std::size_t drive_root_size = std::string::npos;
    if (has_drive(dos_path)) {
        auto root = drive_root(dos_path[0]);
        if (!root || root->empty()) return std::nullopt;
        out = *root;
        while (out.size() > 1 && out.back() == '/')
            out.pop_back();
        drive_root_size = out.size();
        rest = dos_path.substr(2);
    } else if (!rest.empty() && is_separator(rest[0])) {
        out = "/";
    }
    bool missing = false;  // once a component is absent, later ones cannot be looked up
    while (!rest.empty()) {
        std::size_t end = 0;
        while (end < rest.size() && !is_separator(rest[end]))
            ++end;
        std::string_view component = rest.substr(0, end);
        rest.remove_prefix(end < rest.size() ? end + 1 : end);
        if (component.empty()) continue;
        if (drive_root_size != std::string::npos && (component == "." || component == "..")) {
            if (component == ".." && out.size() > drive_root_size) {
                out.resize(std::max(out.rfind('/'), drive_root_size));
                missing = false;  // the folder climbed back to was found (or made) before
            }
            continue;
        }
        if (component == "." || component == ".." || missing) {
            out = join(out, component);
            continue;
        }
        auto found = find_component(out, component);
        if (!found) missing = true;
        out = join(out, found ? *found : std::string(component));
    }
    if (!dos_path.empty() && is_separator(dos_path.back()) && !out.empty() && out.back() != '/')
        out += '/';
    return out;
}

std::string host_path_in(const std::string& host_dir, std::string_view name) {
    auto found = find_component(host_dir, name);
    return join(host_dir, found ? *found : std::string(name));
}

PathParts split_path(std::string_view dos_path) {
    std::size_t cut = dos_path.find_last_of("\\/");
    if (cut == std::string_view::npos) cut = has_drive(dos_path) ? 1 : std::string_view::npos;
    if (cut == std::string_view::npos) return {std::string_view(), dos_path};
    return {dos_path.substr(0, cut + 1), dos_path.substr(cut + 1)};
}

std::string current_directory() {
    std::unique_ptr<char, void (*)(void*)> cwd(::getcwd(nullptr, 0), std::free);
    std::string out = cwd ? cwd.get() : ".";
    if (out.back() != '/') out += '/';
    return out;
}

namespace {

// The device of the path, or of its directory when the path itself does not exist.
std::optional<dev_t> device_of(std::string_view dos_path) {
    auto path = host_path(dos_path);
    if (!path) return std::nullopt;
    struct stat st;
    if (::stat(path->empty() ? "." : path->c_str(), &st) == 0) return st.st_dev;
    auto parts = split_path(*path);
    std::string dir = parts.dir.empty() ? "." : std::string(parts.dir);
    if (::stat(dir.c_str(), &st) == 0) return st.st_dev;
    return std::nullopt;
}

// Runs `op` on the host path, failing with ENOENT on an unmapped drive.
template <typename Op>
bool on_host_path(std::string_view dos_path, Op op) {
    auto path = host_path(dos_path);
    if (!path || path->empty()) {
        errno = ENOENT;
        return false;
    }
    return op(path->c_str());
}

}  // namespace

bool same_drive(std::string_view a, std::string_view b) {
    auto da = device_of(a);
    auto db = device_of(b);
    return da && db && *da == *db;
}

long long free_space(std::string_view dos_dir) {
    auto path = host_path(dos_dir);
    struct statvfs vfs;
    if (!path || ::statvfs(path->empty() ? "." : path->c_str(), &vfs) != 0) return -1;
    return static_cast<long long>(vfs.f_bavail) * static_cast<long long>(vfs.f_frsize);
}

bool dos_rename(std::string_view from, std::string_view to) {
    auto source = host_path(from);
    auto target = host_path(to);
    if (!source || !target || source->empty() || target->empty()) {
        errno = ENOENT;
        return false;
    }
    // host_path found any name that differs from the target only in case.
    if (exists_exactly(*target)) {
        errno = EEXIST;
        return false;
    }
    if (::renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return false;
        // The filesystem cannot refuse by itself: the check above has to do.
        if (::rename(source->c_str(), target->c_str()) != 0) return false;
    }
    folder_cache().renamed(*source, *target);
    return true;
}

bool dos_delete(std::string_view path) {
    return on_host_path(path, [](const char* p) {
        if (::unlink(p) != 0) return false;
        folder_cache().removed(p);
        return true;
    });
}

bool dos_mkdir(std::string_view path) {
    return on_host_path(path, [](const char* p) {
        if (::mkdir(p, 0777) != 0) return false;
        folder_cache().added(p);
        return true;
    });
}

bool dos_chdir(std::string_view path) {
    return on_host_path(path, [](const char* p) { return ::chdir(p) == 0; });
}

bool dos_exists(std::string_view path) {
    auto p = host_path(path);
    struct stat st;
    return p && !p->empty() && ::stat(p->c_str(), &st) == 0;
}

PathKind dos_path_kind(std::string_view path) {
    auto p = host_path(path);
    if (!p || p->empty()) {
        errno = ENOENT;
        return PathKind::none;
    }
    struct stat st;
    if (::stat(p->c_str(), &st) != 0) return PathKind::none;
    return S_ISDIR(st.st_mode) ? PathKind::directory : PathKind::other;
}

bool same_file(std::string_view a, std::string_view b) {
    auto pa = host_path(a), pb = host_path(b);
    if (!pa || !pb || pa->empty() || pb->empty()) return false;
    struct stat sa, sb;
    if (::stat(pa->c_str(), &sa) != 0 || ::stat(pb->c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool is_plain_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\:") == std::string_view::npos;
}

}  // namespace tk::host
