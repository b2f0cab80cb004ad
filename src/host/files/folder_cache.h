// The names of host folders, read once and kept for resolving DOS names without regard to
// case. A folder is known by its device and inode and is read again only when it may have
// changed since: its modification time is not the one seen at the read, or that time lay
// so close to the read that a later change might have left it as it was. That closeness is
// a few seconds (filesystems with two-second or one-second times, network filesystems that
// cache attributes), and only a tenth of a second on a local filesystem that keeps times to
// the nanosecond (ext2/3/4, XFS, Btrfs, F2FS, tmpfs, overlay) for a folder whose time has a
// fraction of a second, where a change moves the time by the next kernel clock tick.
//
// The program's own creates, renames and deletes through the host layer are entered into
// the names kept, so they are seen even where the folder's time does not move at once; they
// never make the folder's new time count as seen, so a change another program makes at the
// same moment is not hidden.
//
// Within one command (a `FolderCache::Command` in scope) a folder that was read, or found
// unchanged, is trusted for the rest of the command: the program's own changes move its
// time, but they are entered into the names kept, so the folder is not read again for each
// of them. The first look after the command sees the moved time and reads it once, so a
// change another program made meanwhile is seen by the next command at the latest.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tk::host {

// A folder's names with their upper-case folds, in byte order of fold and then name: the
// names equal without regard to case stand together, the first in byte order first. Names
// starting with "." are kept too; "." and ".." are not.
// Only the name is kept (a folder of many names keeps one string a name): its fold is
// worked out where it is compared.
struct FolderName {
    std::string name;
    std::string fold() const;
};

// Byte order of the upper-case folds of `a` and `b` (<0, 0, >0), without making them.
int compare_folds(std::string_view a, std::string_view b);

// Names added and removed since the last read wait beside the sorted names (each step
// costs a logarithm of the folder's size, not a shift of it) and are merged in once, by the
// first call that wants the whole list.
class FoldedNames {
  public:
    using const_iterator = std::vector<FolderName>::const_iterator;

    // The names whose fold is `fold` (upper case), in byte order.
    std::pair<const_iterator, const_iterator> with_fold(std::string_view fold) const;
    const std::vector<FolderName>& all() const;

    // The name a lookup of `name` takes: `name` itself when present, else the first in byte
    // order of the names equal to it without regard to case; empty when there is none.
    // With `prefer_exact` false, always the first in byte order.
    [[nodiscard]] std::optional<std::string> pick(std::string_view name,
                                                  bool prefer_exact = true) const;

    // The name kept for `name` when it is the only one of its fold; empty when there is
    // none or there are several.
    [[nodiscard]] std::optional<std::string> only(std::string_view name) const;

    void add(std::string_view name);  // kept in order; a name present stays once
    void remove(std::string_view name);
    // Takes names in any order, sorts them and drops repeats.
    void assign(std::vector<FolderName> names);
    // How many names there are.
    std::size_t count() const { return names_.size() + added_.size() - removed_.size(); }

  private:
    struct Before {
        [[nodiscard]] bool operator()(const FolderName& a, const FolderName& b) const;
    };
    [[nodiscard]] bool in_sorted(const FolderName& entry) const;
    void merge_changes() const;

    mutable std::vector<FolderName> names_;
    mutable std::set<FolderName, Before> added_;  // not in names_
    mutable std::set<std::string> removed_;       // in names_
};

class FolderCache {
  public:
    // A folder read less than this long after its modification time is read again on the
    // next look: on filesystems with coarse or cached times, and on those with fine times.
    static constexpr long kCoarseSettleNanoseconds = 3'000'000'000;
    static constexpr long kFineSettleNanoseconds = 100'000'000;

    // The names of host folder `dir` ("" is the working folder), read when not known or
    // when it may have changed. nullptr with errno set when it cannot be read. The pointer
    // holds until the next call on the cache.
    const FoldedNames* names(const std::string& dir);

    // The first name in byte order in `dir` that equals `component` without regard to case.
    [[nodiscard]] std::optional<std::string> find(const std::string& dir,
                                                  std::string_view component);

    // What a path lookup takes for `component` in `dir` when the folder is known and has not
    // changed since its read, without reading it: the exact name when present, else as
    // find(). `known` is false when the folder would have to be read first; `name` is empty
    // when the folder has no such name.
    struct Known {
        bool known = false;
        std::optional<std::string> name;
    };
    Known lookup_known(const std::string& dir, std::string_view component);

    // For a folder the program itself changed since its last read (a delete in the last
    // command, say), which may have changed otherwise too: the one name equal to `component`
    // without regard to case among the names kept, as the program's own changes left them.
    // Empty when the folder is not kept, was not changed by the program, or holds none or
    // several. The caller checks that the name is still there and that no exact name is.
    [[nodiscard]] std::optional<std::string> own_changed_only_name(const std::string& dir,
                                                                   std::string_view component);

    // The program made, removed or renamed the host path (a file or folder).
    void added(std::string_view host_path);
    void removed(std::string_view host_path);
    void renamed(std::string_view from, std::string_view to);

    // Forgets every folder.
    void clear();

    // Beyond this many names in all the folders kept (or twice the largest folder kept, if
    // that is more), a read forgets the folders used longest ago (never the one just read):
    // a run that goes through many folders, as a file list does, keeps about one large
    // folder's names, not every folder's.
    static constexpr std::size_t kKeptNames = std::size_t{1} << 16;
    void set_kept_names(std::size_t names) { kept_names_ = names; }

    // One command of the program: while one is in scope (they may nest), a folder read or
    // found unchanged is not read again, its names kept up by the program's own changes.
    class Command {
      public:
        explicit Command(FolderCache& cache);
        ~Command();
        Command(const Command&) = delete;
        Command& operator=(const Command&) = delete;

      private:
        FolderCache& cache_;
    };

    // How many folder reads were made (for tests and benchmarks).
    unsigned long long reads() const { return reads_; }

  private:
    struct Key {
        dev_t dev;
        ino_t ino;
        auto operator<=>(const Key&) const = default;
    };
    struct Folder {
        timespec mtime{};    // of the folder as seen at the read
        timespec read_at{};  // wall clock when the read began
        long settle_ns = kCoarseSettleNanoseconds;
        unsigned long long trusted_in = 0;  // the command it was read or checked in
        unsigned long long used_at = 0;     // when it was last looked at (a count of uses)
        bool changed_by_us = false;         // the program's own change since the read
        FoldedNames names;
    };
    [[nodiscard]] bool read(const std::string& dir, Folder& into, Key& key);
    // The folder as last read when it still holds; nullptr with `st` filled (errno set when
    // the stat failed) otherwise.
    Folder* settled_folder(const std::string& dir, struct stat& st, bool& stat_ok);
    Folder* known(const std::string& dir);
    void forget_beyond_budget(const Key& keep);

    std::map<Key, Folder> folders_;
    unsigned long long reads_ = 0;
    unsigned long long uses_ = 0;
    std::size_t kept_names_ = kKeptNames;
    unsigned long long command_ = 0;  // the command in scope, counted from 1
    int command_depth_ = 0;
};

// The cache every host path lookup and directory search of the run uses.
FolderCache& folder_cache();

}  // namespace tk::host
