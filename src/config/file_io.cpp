#include "config/file_io.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "host/dos_time.h"
#include "host/paths.h"
#include "host/raw_file.h"

namespace tk {

namespace fs = std::filesystem;

namespace {
// DOS wildcard match of one 8.3 field ("*" fills the field, "?" matches anything).
bool field_match(std::string_view name, std::string_view pattern, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        char p = i < pattern.size() ? pattern[i] : ' ';
        if (p == '*') return true;
        char n = i < name.size() ? name[i] : ' ';
        if (p != '?' && std::toupper(static_cast<unsigned char>(p)) != n) return false;
    }
    return true;
}

bool name_match(std::string_view name, std::string_view pattern) {
    auto split = [](std::string_view t, std::string_view& base, std::string_view& ext) {
        std::size_t dot = t.find('.');
        base = t.substr(0, dot);
        ext = dot == std::string_view::npos ? std::string_view() : t.substr(dot + 1);
    };
    std::string_view nb, ne, pb, pe;
    split(name, nb, ne);
    split(pattern, pb, pe);
    if (nb.empty() || nb.size() > 8 || ne.size() > 3 || ne.find('.') != std::string_view::npos)
        return false;
    return field_match(nb, pb, 8) && field_match(ne, pe, 3);
}
}  // namespace

std::optional<std::string> read_file(const std::string& path, std::size_t limit) {
    int handle = host::raw_open(path.c_str(), host::RAW_READ);
    if (handle < 0) return std::nullopt;
    std::string bytes;
    char buffer[8192];
    long n;
    while (bytes.size() < limit &&
           (n = host::raw_read(handle, buffer, std::min(sizeof buffer, limit - bytes.size()))) > 0)
        bytes.append(buffer, static_cast<std::size_t>(n));
    host::raw_close(handle);
    return bytes;
}

std::optional<std::time_t> file_time(const std::string& path) {
    int handle = host::raw_open(path.c_str(), host::RAW_READ);
    if (handle < 0) return std::nullopt;
    host::DosStamp stamp;
    int r = host::raw_get_datetime(handle, &stamp.date, &stamp.time);
    host::raw_close(handle);
    if (r < 0) return std::nullopt;
    return host::from_dos(stamp);
}

bool path_exists(const std::string& path) {
    auto p = host::host_path(path);
    std::error_code ec;
    return p && fs::exists(*p, ec);
}

std::vector<host::DirEntry> matching_files(const std::string& dos_pattern) {
    std::vector<host::DirEntry> found;
    std::size_t cut = dos_pattern.find_last_of("\\/:");
    std::string dir = cut == std::string::npos ? "." : dos_pattern.substr(0, cut + 1);
    std::string pattern = cut == std::string::npos ? dos_pattern : dos_pattern.substr(cut + 1);
    auto p = host::host_path(dir);
    std::error_code ec;
    if (!p) return found;
    for (const auto& e : fs::directory_iterator(*p, ec)) {
        std::string name = e.path().filename().string();
        std::string upper = name;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!e.is_regular_file(ec) || !name_match(upper, pattern)) continue;
        host::DirEntry entry;
        entry.name = upper;
        found.push_back(entry);
    }
    std::sort(found.begin(), found.end(),
              [](const host::DirEntry& a, const host::DirEntry& b) { return a.name < b.name; });
    return found;
}

bool drive_present(const std::string& drive) {
    return host::host_path(drive + "\\").has_value();
}

std::string current_dir() {
    char buffer[4096];
    if (!::getcwd(buffer, sizeof buffer)) return "./";
    std::string dir(buffer);
    if (dir.back() != '/') dir += '/';
    return dir;
}

int write_file_replacing(const std::string& path, std::string_view bytes) {
    std::string temp = path + ".tmp";
    int handle = host::raw_create(temp.c_str());
    if (handle < 0) return -1;
    bool ok =
        host::raw_write(handle, bytes.data(), bytes.size()) == static_cast<long>(bytes.size());
    ok = host::raw_close(handle) == 0 && ok;
    auto from = host::host_path(temp);
    auto to = host::host_path(path);
    if (ok && from && to && std::rename(from->c_str(), to->c_str()) == 0) return 0;
    int saved = errno;
    if (from) std::remove(from->c_str());
    errno = saved;
    return -2;
}

}  // namespace tk
