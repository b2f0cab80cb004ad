/*
 * Resolves paths and descriptors to real host paths and tests them against the folders of the
 * drive map. Links are resolved first and the results compared as text, so lies_within needs both
 * its paths resolved. The map's folders are resolved anew for each test, and a path that cannot be
 * resolved counts as outside.
 */
#include "host/files/path_confine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "host/env.h"
#include "host/files/dos_case.h"
#include "host/files/paths.h"

namespace tk::host {

namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

bool has_drive(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' && is_alpha(path[0]);
}

// realpath allocates the result with malloc when given no buffer, hence std::free. It fails for a
// path that does not exist.
std::optional<std::string> resolved(const std::string& host) {
    std::unique_ptr<char, void (*)(void*)> real(::realpath(host.c_str(), nullptr), std::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
}

}  // namespace

// With base "C:\DATA", typed "SUB" gives "C:\SUB": only the drive is taken from the base. With
// base "/srv/x", typed "\a" gives "/srv/x\a".
std::string directory_on_base_drive(const std::string& typed, const std::string& base) {
    if (typed.empty()) return base;
    if (has_drive(typed)) return typed;
    if (base.empty()) return {};
    if (has_drive(base)) {
        std::string path = base.substr(0, 2);
        if (!is_separator(typed.front())) path += '\\';
        return path + typed;
    }
    // A folder outside the drive map: only folders below it.
    std::string rest = typed;
    // Leading separators are dropped, so a typed "\a" means a folder below the base and not one at
    // the root.
    while (!rest.empty() && is_separator(rest.front()))
        rest.erase(rest.begin());
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t end = rest.find_first_of("\\/", start);
        if (end == std::string::npos) end = rest.size();
        // Whole components are compared: "a\..\b" is refused, "a..b" is not.
        if (rest.compare(start, end - start, "..") == 0) return {};
        start = end + 1;
    }
    std::string path = base;
    if (!rest.empty()) {
        if (!is_separator(path.back())) path += '\\';
        path += rest;
    }
    return path;
}

std::optional<std::string> real_location(std::string_view dos_path) {
    auto host = host_path(dos_path);
    if (!host || host->empty()) return std::nullopt;
    return resolved(*host);
}

std::optional<std::string> real_location_of(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    char buf[PATH_MAX + 1];
    const ssize_t n = ::readlink(link.c_str(), buf, PATH_MAX);
    // Pipes and sockets read as text such as "pipe:[...]", without a leading slash, and have no
    // path to give.
    if (n <= 0 || buf[0] != '/') return std::nullopt;
    return std::string(buf, static_cast<std::size_t>(n));
}

std::optional<std::string> link_target_on_map(const std::string& host_path, bool& outside) {
    outside = false;
    struct stat st;
    if (::lstat(host_path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return host_path;
    const auto real = resolved(host_path);
    if (!real || !inside_drive_map(*real)) {
        outside = true;
        return std::nullopt;
    }
    return real;
}

// Below "/srv/c" lies "/srv/c/x" but not "/srv/cx", as a slash must follow the shared part. "/" is
// handled apart because it already ends in that slash.
bool lies_within(const std::string& real, const std::string& dir_real) {
    if (dir_real.empty()) return false;
    if (dir_real == "/") return true;
    return real.size() >= dir_real.size() && real.compare(0, dir_real.size(), dir_real) == 0 &&
           (real.size() == dir_real.size() || real[dir_real.size()] == '/');
}

// Reads entries such as "C=/srv/c;D=/srv/d". Malformed entries and folders that cannot be resolved
// are skipped; without a map nothing is inside.
bool inside_drive_map(const std::string& real) {
    const auto map = get_env("TARN_KEL_DRIVES");
    if (!map) return false;
    std::string_view rest = *map;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        const std::string_view item = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (item.size() < 3 || item[1] != '=') continue;
        const auto root = resolved(std::string(item.substr(2)));
        if (root && lies_within(real, *root)) return true;
    }
    return false;
}

}  // namespace tk::host
