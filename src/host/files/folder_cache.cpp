/*
 * Answers lookups in host folders without regard to case from names kept in memory, reading a
 * folder only when its kept copy can no longer be relied on. A lookup stats the folder, finds its
 * entry by device and inode, and settled_folder() decides between the kept names and a new read().
 * Changes reported through added(), removed() and renamed() go into the kept FoldedNames without
 * touching the recorded folder time, so that a look outside a command still notices the moved
 * time. All callers share the one cache from folder_cache(), and a new read may drop the folders
 * used longest ago.
 */
#include "host/files/folder_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>

#include "host/files/dos_case.h"

namespace tk::host {

namespace {

// A host path split into its folder ("" for the working folder) and its last name;
// trailing separators are dropped.
struct Place {
    std::string folder;
    std::string_view name;
};

// Splits without asking the filesystem: "/a/b/" gives "/a" and "b", "/x" gives "/" and "x", "x"
// gives "" and "x", and "/" gives "/" with an empty name. The name is a view into the argument and
// must not outlive it.
Place place_of(std::string_view host_path) {
    while (host_path.size() > 1 && host_path.back() == '/')
        host_path.remove_suffix(1);
    std::size_t cut = host_path.find_last_of('/');
    if (cut == std::string_view::npos) return {std::string(), host_path};
    return {std::string(host_path.substr(0, cut == 0 ? 1 : cut)), host_path.substr(cut + 1)};
}

bool is_entry_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name != "/";
}

// An empty folder string means the working folder, but opendir() and stat() fail on an empty path.
const char* dir_arg(const std::string& dir) {
    return dir.empty() ? "." : dir.c_str();
}

bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The folder as last read still holds: its time has not moved, and that time had settled
// before the read began.
bool settled(const timespec& mtime, const timespec& seen, const timespec& read_at, long settle_ns) {
    if (!same_time(mtime, seen)) return false;
    constexpr long long kBillion = 1'000'000'000;
    // With a folder time of 100.95 s and a read at 102.05 s the gap is 2,000,000,000 - 900,000,000
    // = 1,100,000,000 ns: enough for the fine limit of 0.1 s, too little for the coarse one of 3
    // s. A folder time later than the read gives a negative gap and never settles.
    const long long gap = (static_cast<long long>(read_at.tv_sec) - seen.tv_sec) * kBillion +
                          (read_at.tv_nsec - seen.tv_nsec);
    return gap >= settle_ns;
}

// Local filesystems whose times have nanoseconds and that every stat sees at once.
bool keeps_fine_times(int folder_fd, const timespec& mtime) {
    if (mtime.tv_nsec == 0) return false;  // whole seconds: a coarse clock, or set so
    struct statfs fs;
    // When the filesystem cannot be told, the answer is the cautious one: the longer settling time
    // applies.
    if (::fstatfs(folder_fd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case EXT4_SUPER_MAGIC:
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case F2FS_SUPER_MAGIC:
        case TMPFS_MAGIC:
        case OVERLAYFS_SUPER_MAGIC:
            return true;
        default:
            return false;
    }
}

// Names of one fold are ordered by their raw bytes, so "README" stands before "Readme" and that
// before "readme". Two names tie only when they are identical, which lets the set and the binary
// search tell case variants apart.
bool before(const FolderName& a, const FolderName& b) {
    const int by_fold = compare_folds(a.name, b.name);
    return by_fold != 0 ? by_fold < 0 : a.name < b.name;
}

// A name whose fold comes before the upper-case `fold`.
bool fold_before(const FolderName& n, std::string_view fold) {
    return compare_folds(n.name, fold) < 0;
}

bool has_fold(const FolderName& n, std::string_view fold) {
    return compare_folds(n.name, fold) == 0;
}

}  // namespace

std::string FolderName::fold() const {
    return upper_ascii(name);
}

int compare_folds(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned, bytes above 127 sort after ASCII, the same order std::string gives
        // the folds. When one name is the start of the other, the shorter comes first: "ab"
        // against "ABC" gives -1.
        const auto x = static_cast<unsigned char>(to_upper(a[i]));
        const auto y = static_cast<unsigned char>(to_upper(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool FoldedNames::Before::operator()(const FolderName& a, const FolderName& b) const {
    return before(a, b);
}

bool FoldedNames::in_sorted(const FolderName& entry) const {
    return std::binary_search(names_.begin(), names_.end(), entry, before);
}

// A single pass over two sorted sequences: names A and C with B added and A removed become B and
// C. It is const because the set of names stays the same, but it replaces names_, so references
// and iterators into the old list end here.
void FoldedNames::merge_changes() const {
    if (added_.empty() && removed_.empty()) return;
    std::vector<FolderName> merged;
    merged.reserve(names_.size() + added_.size());
    auto extra = added_.begin();
    for (FolderName& n : names_) {
        // This test and the comparison below need the name intact, so they come before it is moved
        // into the merged list.
        if (!removed_.empty() && removed_.count(n.name)) continue;
        while (extra != added_.end() && before(*extra, n))
            merged.push_back(*extra++);
        merged.push_back(std::move(n));
    }
    while (extra != added_.end())
        merged.push_back(*extra++);
    names_ = std::move(merged);
    added_.clear();
    removed_.clear();
}

const std::vector<FolderName>& FoldedNames::all() const {
    merge_changes();
    return names_;
}

// Looks through the sorted names and the pending additions without merging them, so a lookup
// between two changes stays cheap. With "Readme" sorted and "README" pending, asking for "Readme"
// returns it exactly; with prefer_exact false the answer is "README".
std::optional<std::string> FoldedNames::pick(std::string_view name, bool prefer_exact) const {
    const std::string fold = upper_ascii(name);
    const std::string* first = nullptr;
    auto at = std::lower_bound(names_.begin(), names_.end(), fold, fold_before);
    for (; at != names_.end() && has_fold(*at, fold); ++at) {
        if (!removed_.empty() && removed_.count(at->name)) continue;
        if (prefer_exact && at->name == name) return at->name;
        // The sorted run is in byte order, so its first name not removed is its least. A pending
        // name takes its place only if it is smaller still.
        if (!first) first = &at->name;
    }
    // Of the names of one fold the fold itself (all upper case) is the least in byte order:
    // from it on stand the names of that fold.
    for (auto it = added_.lower_bound(FolderName{fold}); it != added_.end() && has_fold(*it, fold);
         ++it) {
        if (prefer_exact && it->name == name) return it->name;
        if (!first || it->name < *first) first = &it->name;
    }
    if (!first) return std::nullopt;
    return *first;
}

// Counting stops at two, since a second name of the fold already settles the answer. No name is
// counted twice, because added_ holds only names absent from names_.
std::optional<std::string> FoldedNames::only(std::string_view name) const {
    const std::string fold = upper_ascii(name);
    const std::string* found = nullptr;
    int n = 0;
    auto at = std::lower_bound(names_.begin(), names_.end(), fold, fold_before);
    for (; at != names_.end() && has_fold(*at, fold) && n < 2; ++at) {
        if (!removed_.empty() && removed_.count(at->name)) continue;
        found = &at->name;
        ++n;
    }
    for (auto it = added_.lower_bound(FolderName{fold});
         it != added_.end() && has_fold(*it, fold) && n < 2; ++it) {
        found = &it->name;
        ++n;
    }
    if (n != 1) return std::nullopt;
    return *found;
}

std::pair<FoldedNames::const_iterator, FoldedNames::const_iterator> FoldedNames::with_fold(
    std::string_view fold) const {
    // Merging first puts the whole fold into one unbroken range of names_. The iterators returned
    // hold only until the names are next merged or assigned.
    merge_changes();
    auto first = std::lower_bound(names_.begin(), names_.end(), fold, fold_before);
    auto last = first;
    while (last != names_.end() && has_fold(*last, fold))
        ++last;
    return {first, last};
}

void FoldedNames::add(std::string_view name) {
    FolderName entry{std::string(name)};
    // A name marked as removed still stands in names_, so dropping the mark brings it back.
    // Inserting it in added_ as well would make count() and the merge see it twice.
    if (removed_.erase(entry.name) != 0 || in_sorted(entry)) return;
    added_.insert(std::move(entry));
}

void FoldedNames::remove(std::string_view name) {
    FolderName entry{std::string(name)};
    // A pending name was never in names_, so erasing it is enough. A name in neither place is
    // ignored; marking it removed would make count() too small.
    if (added_.erase(entry) != 0) return;
    if (in_sorted(entry)) removed_.insert(std::move(entry.name));
}

void FoldedNames::assign(std::vector<FolderName> names) {
    // Sorting positions moves each name once instead of at every step of the sort.
    std::vector<std::uint32_t> order(names.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return before(names[a], names[b]); });
    added_.clear();
    removed_.clear();
    names_.clear();
    names_.reserve(names.size());
    for (std::uint32_t i : order)
        if (names_.empty() || names_.back().name != names[i].name)
            names_.push_back(std::move(names[i]));
}

bool FolderCache::read(const std::string& dir, Folder& into, Key& key) {
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir_arg(dir)), ::closedir);
    if (!d) return false;
    struct stat st;
    if (::fstat(::dirfd(d.get()), &st) != 0) return false;
    // Identity and time come from the open descriptor, not from the path, so they belong to the
    // very folder whose entries are read even if the path is replaced meanwhile. The time is taken
    // before the entries, so that a change during the read can show as a moved time later.
    key = {st.st_dev, st.st_ino};
    into.mtime = st.st_mtim;
    ::clock_gettime(CLOCK_REALTIME, &into.read_at);
    into.settle_ns = keeps_fine_times(::dirfd(d.get()), st.st_mtim) ? kFineSettleNanoseconds
                                                                    : kCoarseSettleNanoseconds;
    ++reads_;
    std::vector<FolderName> found;
    // readdir() returns null both at the end and on an error; only errno tells them apart, so it
    // is cleared before each call.
    errno = 0;
    while (const dirent* e = ::readdir(d.get())) {
        std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        found.push_back({std::string(name)});
        errno = 0;
    }
    // A partial list is never stored, because a name missing from it would look like a file that
    // does not exist.
    if (errno != 0) return false;
    into.names.assign(std::move(found));
    return true;
}

// The stat is made even within a command, since device and inode are what the folder is found by.
// A null result with stat_ok true means the path exists but is no folder, is not kept, or has to
// be read again.
FolderCache::Folder* FolderCache::settled_folder(const std::string& dir, struct stat& st,
                                                 bool& stat_ok) {
    stat_ok = ::stat(dir_arg(dir), &st) == 0;
    if (!stat_ok || !S_ISDIR(st.st_mode)) return nullptr;
    auto it = folders_.find(Key{st.st_dev, st.st_ino});
    if (it == folders_.end()) return nullptr;
    Folder& f = it->second;
    f.used_at = ++uses_;
    // This comes before the time check on purpose: the program's own changes move the folder's
    // time, and that check would force a read after each of them.
    if (command_depth_ > 0 && f.trusted_in == command_) return &f;
    if (!settled(st.st_mtim, f.mtime, f.read_at, f.settle_ns)) return nullptr;
    if (command_depth_ > 0) f.trusted_in = command_;
    return &f;
}

const FoldedNames* FolderCache::names(const std::string& dir) {
    struct stat st;
    bool stat_ok = false;
    if (Folder* f = settled_folder(dir, st, stat_ok)) return &f->names;
    if (!stat_ok) return nullptr;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return nullptr;
    }
    auto it = folders_.find(Key{st.st_dev, st.st_ino});
    Folder fresh;
    Key key{};
    if (!read(dir, fresh, key)) {
        // The old entry is dropped, so a folder that can no longer be read does not go on
        // answering with old names; errno is held across the erase for the caller.
        int error = errno;
        if (it != folders_.end()) folders_.erase(it);
        errno = error;
        return nullptr;
    }
    Folder& slot = folders_[key];
    // The fresh folder replaces everything, including changed_by_us, which starts again as false
    // because the read already shows the program's earlier changes.
    slot = std::move(fresh);
    if (command_depth_ > 0) slot.trusted_in = command_;
    slot.used_at = ++uses_;
    forget_beyond_budget(key);
    return &folders_[key].names;
}

void FolderCache::forget_beyond_budget(const Key& keep) {
    // The budget grows with the largest folder kept, so that a large folder in use is not
    // forgotten for the small ones read beside it (and read again at its next look).
    std::size_t kept = 0, largest = 0;
    for (const auto& [key, folder] : folders_) {
        kept += folder.names.count();
        largest = std::max(largest, folder.names.count());
    }
    // With 65,536 as the base and a largest folder of 50,000 names the budget is 100,000. Folders
    // of 50,000, 40,000 and 20,000 names make 110,000, so the one used longest ago goes, unless it
    // is the folder just read.
    const std::size_t budget = std::max(kept_names_, 2 * largest);
    while (kept > budget && folders_.size() > 1) {
        auto oldest = folders_.end();
        for (auto it = folders_.begin(); it != folders_.end(); ++it)
            if (!(it->first == keep) &&
                (oldest == folders_.end() || it->second.used_at < oldest->second.used_at))
                oldest = it;
        if (oldest == folders_.end()) break;
        kept -= oldest->second.names.count();
        folders_.erase(oldest);
    }
}

std::optional<std::string> FolderCache::find(const std::string& dir, std::string_view component) {
    const FoldedNames* all = names(dir);
    if (!all) return std::nullopt;
    return all->pick(component, false);
}

FolderCache::Known FolderCache::lookup_known(const std::string& dir, std::string_view component) {
    struct stat st;
    bool stat_ok = false;
    const Folder* f = settled_folder(dir, st, stat_ok);
    if (!f) return {};
    return {true, f->names.pick(component)};
}

std::optional<std::string> FolderCache::own_changed_only_name(const std::string& dir,
                                                              std::string_view component) {
    const Folder* f = known(dir);
    if (!f || !f->changed_by_us) return std::nullopt;
    return f->names.only(component);
}

// Finds a kept folder whether or not its names still hold: there is no time check, no read and no
// new used_at. Changes can thus be entered in a folder whose time has already moved.
FolderCache::Folder* FolderCache::known(const std::string& dir) {
    if (folders_.empty()) return nullptr;
    struct stat st;
    if (::stat(dir_arg(dir), &st) != 0) return nullptr;
    auto it = folders_.find(Key{st.st_dev, st.st_ino});
    return it == folders_.end() ? nullptr : &it->second;
}

void FolderCache::added(std::string_view host_path) {
    Place p = place_of(host_path);
    if (!is_entry_name(p.name)) return;
    // A folder that is not kept needs no entry, since its first read will list the name.
    if (Folder* f = known(p.folder)) {
        f->names.add(p.name);
        f->changed_by_us = true;
    }
}

void FolderCache::removed(std::string_view host_path) {
    Place p = place_of(host_path);
    if (!is_entry_name(p.name)) return;
    if (Folder* f = known(p.folder)) {
        f->names.remove(p.name);
        f->changed_by_us = true;
    }
}

// The removal comes first, so that renaming a path to itself leaves the name in place.
void FolderCache::renamed(std::string_view from, std::string_view to) {
    removed(from);
    added(to);
}

void FolderCache::clear() {
    // Pointers obtained from names() are invalid after this. The command and use counters run on.
    folders_.clear();
    reads_ = 0;
}

FolderCache::Command::Command(FolderCache& cache) : cache_(cache) {
    // Only the outermost command takes a new number; nested ones share it and the folders trusted
    // under it. Numbers start at 1, so a folder whose trusted_in is still 0 is not taken as
    // trusted.
    if (cache_.command_depth_++ == 0) ++cache_.command_;
}

FolderCache::Command::~Command() {
    --cache_.command_depth_;
}

FolderCache& folder_cache() {
    static FolderCache cache;
    return cache;
}

}  // namespace tk::host
