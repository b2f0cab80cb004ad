// The names in one host folder, read once, for work that must look up several names there
// (the name a file has on disk, a free backup name, leftover temporary files) without
// reading the folder again for each. Dot-names are included.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/files/folder_cache.h"

namespace tk::host {

class FolderNames {
  public:
    // Reads the folder at host path `host_dir` ("" is the working folder). False with errno
    // set when it cannot be read; the list is empty then.
    [[nodiscard]] bool read(std::string_view host_dir);

    // The folder as given, with a trailing '/' unless it is "".
    const std::string& dir() const { return dir_; }
    // The name on disk for `name`: the exact name when present, else the first in byte
    // order of those equal to it without regard to ASCII case.
    [[nodiscard]] std::optional<std::string> find(std::string_view name) const;
    // The host path of `name` in the folder, under its name on disk when it has one.
    std::string path_of(std::string_view name) const;
    // Records a name this program has made in the folder since the read.
    void add(std::string_view name);

    // With their folds, in byte order of fold and then name.
    const std::vector<FolderName>& names() const { return names_.all(); }

  private:
    std::string dir_;
    FoldedNames names_;
};

// Temporary files of the host layer's replacing writes are named "." + the target's name on
// disk + ".tk" + process id + "-" + a counter (with a "c" before it for copies). Removes
// those in `folder` whose target name `target` accepts, whose process is not running on
// this machine and whose status change lies at least `min_age_seconds` back (another node
// may be writing one on a shared disk right now). The number removed.
// The target name and process id of such a temporary name; false for any other name.
[[nodiscard]] bool parse_temporary_name(std::string_view name, std::string_view& target, long& pid);

int remove_stale_temporaries(const FolderNames& folder,
                             const std::function<bool(std::string_view)>& target,
                             int min_age_seconds);
// The names of the temporary files remove_stale_temporaries would remove, left in place.
std::vector<std::string> find_stale_temporaries(const FolderNames& folder,
                                                const std::function<bool(std::string_view)>& target,
                                                int min_age_seconds);

// How old a temporary file of another process must be before it counts as left over.
constexpr int LEFTOVER_AGE_SECONDS = 300;

// Removes the stale temporary files of every target in the host folder `host_dir` (the
// writers' own name pattern, nothing else), from the names the folder cache holds: a folder
// the run has read already is not read again. The number removed.
int remove_leftovers_in(std::string_view host_dir);

// Identity and state of a file as the program saw it: equal values mean nobody replaced,
// wrote or touched it in between (to the resolution of the filesystem's times). A second
// name given to the file (a backup link) leaves it equal. The status change time is kept
// beside, for a caller that wants a touch of the times seen too; it takes no part in the
// comparison, as a second name moves it.
struct FileIdentity {
    bool exists = false;
    unsigned long long device = 0, inode = 0;
    long long size = 0;
    long long mtime_ns = 0;
    long long ctime_ns = 0;
    bool operator==(const FileIdentity& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               mtime_ns == o.mtime_ns;
    }
};

FileIdentity identity_of(const std::string& host_path);

// A file kept open by its descriptor: what another program appends to it can still be read
// after another file has taken its name.
class HeldFile {
  public:
    HeldFile() = default;
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    // Opens the file at `host_path` for reading; false when it cannot be.
    [[nodiscard]] bool open(const std::string& host_path);
    // The open file's identity now (not existing when none is open).
    FileIdentity identity() const;
    // Its bytes from `offset` to the end as it is now; false with errno set on a failed read.
    [[nodiscard]] bool read_from(long long offset, std::string& out) const;

  private:
    int fd_ = -1;
};

// A regular file at `host_path` without any write permission bit: the sysop's read-only mark
// (DOS's read-only attribute), which holds whoever runs the program.
[[nodiscard]] bool is_read_only_file(const std::string& host_path);

// Reads the whole file at `host_path` in large blocks; `id` from the same descriptor after
// the read. False with errno set (ENOENT for a missing file) when it cannot be opened or a
// read fails; `id.exists` then tells a failed read of an open file from a failed open.
[[nodiscard]] bool read_whole_file(const std::string& host_path, std::string& bytes,
                                   FileIdentity& id);
// The same read handing each block to `take` in order instead of keeping the whole file:
// a caller that takes the file apart as it comes needs no room for all of it.
[[nodiscard]] bool read_file_blocks(const std::string& host_path, FileIdentity& id,
                                    const std::function<void(std::string_view)>& take);

// Takes the next text line off `rest` as TextReader reads it: without its LF, a CR before
// the LF removed (a lone CR stays); a last line without LF counts. False when `rest` is empty.
[[nodiscard]] bool next_text_line(std::string_view& rest, std::string_view& line);

// Text lines of a file given block by block: the lines next_text_line takes off the whole
// file, in order, however the blocks cut it. A line cut by the end of a block waits for the
// rest of it.
class TextLineBlocks {
  public:
    using Each = std::function<void(std::string_view line)>;
    void take(std::string_view block, const Each& each);
    // The last line when the file does not end in a line end.
    void finish(const Each& each);

  private:
    std::string cut_;
};

}  // namespace tk::host
