#include "check/content_pass.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>
#if defined(__x86_64__) || defined(__i386__)
#include <xxh_x86dispatch.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "host/files/folder_cache.h"
#include "host/files/paths.h"

namespace tk::check {

void find_same_names(const std::vector<ListedName>& listed, std::vector<Finding>& findings) {
    std::map<std::string, std::vector<const ListedName*>> by_name;
    for (const ListedName& l : listed)
        by_name[l.name].push_back(&l);
    for (const auto& [name, places] : by_name) {
        std::set<int> areas;
        for (const ListedName* p : places)
            areas.insert(p->area);
        if (areas.size() < 2) continue;
        std::string details = "listed in " + std::to_string(areas.size()) + " areas:";
        for (const ListedName* p : places)
            details += " " + p->path;
        findings.push_back({"same-name", 0, name, places.front()->path, details});
    }
}

namespace {

constexpr std::size_t kReadSize = 1 << 17;

// The library's update that picks the widest vector unit of this machine (AVX2, AVX-512)
// at run time, where it has one; the plain one keeps to the baseline (SSE2).
XXH_errorcode hash_update(XXH3_state_t* state, const void* data, std::size_t size) {
#if defined(__x86_64__) || defined(__i386__)
    return XXH3_128bits_update_dispatch(state, data, size);
#else
    return XXH3_128bits_update(state, data, size);
#endif
}

struct Digest {
    std::uint64_t size = 0;
    XXH128_hash_t hash{};
    bool operator<(const Digest& o) const {
        return std::tie(size, hash.high64, hash.low64) <
               std::tie(o.size, o.hash.high64, o.hash.low64);
    }
};

// The host paths of files of one folder after another, from the names the folder's read
// left in the folder cache (one look at the folder for each), else looked up again.
class HostPaths {
  public:
    std::string of(const PlacedFile& f) {
        if (!names_ || f.host_dir != dir_) {
            dir_ = f.host_dir;
            names_ = host::folder_cache().names(dir_);
        }
        if (names_) {
            if (const auto name = names_->pick(f.name))
                return (dir_.empty() || dir_.back() == '/' ? dir_ : dir_ + "/") + *name;
        }
        return host::host_path(f.path).value_or("");
    }

  private:
    std::string dir_;
    const host::FoldedNames* names_ = nullptr;
};

// Reads the file once, as long as it says it is, without following a link; false with
// errno set, also when the file ends before that length (it was changed under the check).
bool hash_file(const std::string& path, char* buffer, Digest& out, dev_t& device, ino_t& inode,
               long long& hashed, const std::function<void(long long)>& progress) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno ? errno : EINVAL;
        ::close(fd);
        errno = error;
        return false;
    }
    device = st.st_dev;
    inode = st.st_ino;
    const auto length = static_cast<std::uint64_t>(st.st_size);
    if (length > kReadSize) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    XXH3_state_t* state = XXH3_createState();
    if (!state) {
        ::close(fd);
        errno = ENOMEM;
        return false;
    }
    XXH3_128bits_reset(state);
    std::uint64_t total = 0;
    int error = 0;
    while (total < length) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kReadSize, length - total));
        const ssize_t got = ::read(fd, buffer, want);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            error = got < 0 ? errno : EAGAIN;  // EAGAIN: the file came up short
            break;
        }
        hash_update(state, buffer, static_cast<std::size_t>(got));
        total += static_cast<std::uint64_t>(got);
        hashed += got;
        if (progress) progress(hashed);
    }
    out.size = total;
    out.hash = XXH3_128bits_digest(state);
    XXH3_freeState(state);
    ::close(fd);
    errno = error;
    return error == 0;
}

}  // namespace

void find_same_contents(std::vector<PlacedFile>& files, std::vector<Finding>& findings,
                        CheckTotals& totals, const std::function<void(long long)>& progress) {
    // One entry per file: further names of one inode stay with the first.
    std::map<std::pair<dev_t, std::uint64_t>, std::size_t> first_name;
    std::vector<std::size_t> distinct;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const PlacedFile& f = files[i];
        if (f.size == 0) continue;
        if (f.inode != 0 && !first_name.try_emplace({f.device, f.inode}, i).second) continue;
        distinct.push_back(i);
    }
    std::map<std::uint64_t, int> per_size;
    for (std::size_t i : distinct)
        ++per_size[files[i].size];
    std::vector<std::size_t> candidates;
    for (std::size_t i : distinct)
        if (per_size[files[i].size] > 1) candidates.push_back(i);
    // In the order the files lie in their folders, area by area.
    std::unique_ptr<char[]> buffer(new char[kReadSize]);
    std::map<Digest, std::vector<std::size_t>> by_content;
    std::set<std::pair<dev_t, ino_t>> read_inodes;
    long long hashed = 0;
    HostPaths paths;
    for (std::size_t i : candidates) {
        const PlacedFile& f = files[i];
        Digest digest;
        dev_t device = 0;
        ino_t inode = 0;
        if (!hash_file(paths.of(f), buffer.get(), digest, device, inode, hashed, progress)) {
            findings.push_back({"unreadable-file", f.area, f.name, f.path,
                                std::string("the file cannot be read: ") + std::strerror(errno)});
            continue;
        }
        ++totals.hashed_files;
        if (!read_inodes.insert({device, inode}).second) continue;  // another name of one file
        by_content[digest].push_back(i);
    }
    totals.hashed_bytes = hashed;
    for (const auto& [digest, places] : by_content) {
        if (places.size() < 2) continue;
        const PlacedFile& first = files[places.front()];
        std::string details = "the same " + std::to_string(digest.size) + " bytes in " +
                              std::to_string(places.size()) + " places:";
        for (std::size_t i : places)
            details += " " + files[i].path;
        findings.push_back({"same-content", 0, first.name, first.path, details});
    }
}

}  // namespace tk::check
