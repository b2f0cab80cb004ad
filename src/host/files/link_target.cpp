/*
 * Follows a chain of symbolic links one readlink at a time, which, unlike realpath, also gives a
 * path when the final target does not exist. The DOS path is mapped to a host path once, and each
 * later step works on host paths.
 */
#include "host/files/link_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "host/files/paths.h"

namespace tk::host {

namespace {
constexpr int kMaxLinks = 40;  // as the kernel's own limit on a chain
}  // namespace

std::optional<std::string> link_target(std::string_view dos_path) {
    auto resolved = host_path(dos_path);
    if (!resolved || resolved->empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    std::string path = *resolved;
    // Forty links may be followed; the 41st round only has to find that the path reached is no
    // link.
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        // One byte more than the reported length, so a full buffer shows that the link grew.
        std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) return std::nullopt;
        if (static_cast<std::size_t>(n) >= target.size()) {
            errno = ENAMETOOLONG;  // the link changed while it was read
            return std::nullopt;
        }
        std::string next(target.data(), static_cast<std::size_t>(n));
        if (next.empty()) {
            errno = ENOENT;
            return std::nullopt;
        }
        // A relative target counts from the link's own folder: "/a/b" pointing to "c" gives
        // "/a/c".
        if (next[0] != '/') {
            const std::size_t slash = path.rfind('/');
            next = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + next;
        }
        path = std::move(next);
    }
    errno = ELOOP;
    return std::nullopt;
}

}  // namespace tk::host
