/*
 * Lists a directory the way DOS would show it, and matches names against DOS wildcards. find_files
 * splits its pattern into folder and name and hands both to read_directory, which filters the
 * folder cache's names first and then asks the system for the type, size and time of those left.
 * DirSearch runs find_files once and steps through the stored result, so later changes on disk do
 * not show up in a running search.
 */
#include "host/files/dir_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>

#include "host/dos_time.h"
#include "host/files/dos_case.h"
#include "host/files/folder_cache.h"
#include "host/files/paths.h"

namespace tk::host {

namespace {

constexpr std::string_view kInvalidNameChars = " \"*+,/:;<=>?[\\]|";

// The unsigned cast keeps bytes 128-255 valid; as signed chars they would be negative and fail the
// test against 0x20.
bool is_name_char(char c) {
    return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F &&
           kInvalidNameChars.find(c) == std::string_view::npos;
}

// Name and extension of an 8.3 text laid out as DOS keeps them: 8 + 3 characters, upper
// case, padded with blanks.
using Fields = std::array<char, 11>;

// A '*' ends the field and what follows it is ignored: "A*B" becomes 'A' and seven '?'. Characters
// beyond the width are dropped.
void fill_field(Fields& f, std::size_t at, std::size_t width, std::string_view part, bool pattern) {
    for (std::size_t i = 0; i < width && i < part.size(); ++i) {
        if (pattern && part[i] == '*') {
            std::fill(f.begin() + at + i, f.begin() + at + width, '?');
            return;
        }
        f[at + i] = to_upper(part[i]);
    }
}

// "ab.c" becomes "AB", six blanks, "C" and two blanks. Without a dot the extension stays blank, so
// the pattern "*" matches only names that have no extension.
Fields fields_of(std::string_view text, bool pattern) {
    Fields f;
    f.fill(' ');
    std::size_t dot = text.find('.');
    std::string_view name = text.substr(0, dot);
    std::string_view ext =
        dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    fill_field(f, 0, 8, name, pattern);
    fill_field(f, 8, 3, ext, pattern);
    return f;
}

// Checked before a name is laid out, because fill_field cuts silently: "LONGNAME1" would otherwise
// match the pattern "LONGNAME".
bool fits_fields(std::string_view name) {
    std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return name.size() <= 8;
    return dot <= 8 && name.size() - dot - 1 <= 3 &&
           name.find('.', dot + 1) == std::string_view::npos;
}

// Keeps the upper-case name to report beside the host's own spelling, which a case-sensitive file
// system needs for the lookup.
struct Candidate {
    std::string dos_name;
    std::string host_name;
};

// Owns the folder's descriptor and closes it on whichever return is taken; it cannot be copied, as
// two owners would close the same number twice.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

bool is_dos_name(std::string_view name) {
    std::size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext =
        dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    // "NAME." is refused here, while ".BAT" already failed on its empty base.
    if (dot != std::string_view::npos && ext.empty()) return false;
    // The split is at the first dot, so a second one lands in the extension and has to be refused
    // there; kInvalidNameChars does not contain it.
    return std::all_of(base.begin(), base.end(), is_name_char) &&
           std::all_of(ext.begin(), ext.end(), [](char c) { return c != '.' && is_name_char(c); });
}

bool dos_match(std::string_view name, std::string_view pattern) {
    if (!fits_fields(name)) return false;
    Fields n = fields_of(name, false);
    Fields p = fields_of(pattern, true);
    // A '?' also accepts padding, so "A?.TXT" matches "A.TXT" as well as "AB.TXT".
    for (std::size_t i = 0; i < n.size(); ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

bool read_directory(std::string_view dos_dir, std::string_view pattern, int attr,
                    std::vector<DirEntry>& out) {
    out.clear();
    auto dir = host_path(dos_dir);
    if (!dir) {
        errno = ENOENT;
        return false;
    }
    const FoldedNames* names = folder_cache().names(*dir);
    if (!names) return false;
    // The cache keeps the names by their upper-case fold in byte order, and the names equal
    // but for case in byte order, the all upper-case one first: the first of each is the one
    // a path lookup would take.
    const bool every_name = pattern == "*.*";
    std::vector<Candidate> found;
    const std::string* last = nullptr;
    for (const FolderName& n : names->all()) {
        if (last && compare_folds(*last, n.name) == 0) continue;
        last = &n.name;
        std::string fold = n.fold();
        // Every DOS name fits the fields "*.*" matches.
        if (!is_dos_name(fold) || (!every_name && !dos_match(fold, pattern))) continue;
        found.push_back({std::move(fold), n.name});
    }

    // An empty host path means the current folder, which open needs spelled as ".". The descriptor
    // then serves as the base for the lookups by bare name below.
    Descriptor folder(
        ::open(dir->empty() ? "." : dir->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return false;
    out.reserve(found.size());
    for (Candidate& c : found) {
        struct stat st;
        // A name that has vanished since the folder was listed is skipped and does not fail the
        // whole read.
        if (::fstatat(folder.get(), c.host_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        DirEntry entry;
        // Taken before a link is followed, since the second fstatat overwrites st with the
        // target's data.
        entry.inode = st.st_ino;
        // A link stands for its target, as an open of the name reaches it; a link that leads
        // nowhere is no entry.
        if (S_ISLNK(st.st_mode)) {
            if (::fstatat(folder.get(), c.host_name.c_str(), &st, 0) != 0) continue;
            entry.link = true;
        }
        if (S_ISDIR(st.st_mode)) {
            if (!(attr & ATTR_DIRECTORY)) continue;
            entry.attr = ATTR_DIRECTORY;
        } else if (!S_ISREG(st.st_mode)) {
            continue;
        }
        entry.name = std::move(c.dos_name);
        constexpr auto kMaxSize = std::numeric_limits<std::uint32_t>::max();
        // The size field has 32 bits, so a file of 4 GiB or more is reported as 4294967295 instead
        // of wrapping to a small number.
        entry.size = st.st_size > kMaxSize ? kMaxSize : static_cast<std::uint32_t>(st.st_size);
        DosStamp stamp = to_dos(st.st_mtime);
        entry.date = stamp.date;
        entry.time = stamp.time;
        out.push_back(std::move(entry));
    }
    return true;
}

std::vector<DirEntry> find_files(std::string_view dos_pattern, int attr) {
    PathParts parts = split_path(dos_pattern);
    std::vector<DirEntry> out;
    // ENOENT is set only after a successful read that found nothing; a failed read keeps its own
    // errno.
    if (read_directory(parts.dir, parts.name, attr, out) && out.empty()) errno = ENOENT;
    return out;
}

bool DirSearch::first(std::string_view dos_pattern, int attr) {
    entries_ = find_files(dos_pattern, attr);
    pos_ = 0;
    return !entries_.empty();
}

bool DirSearch::next() {
    if (pos_ >= entries_.size()) return false;
    // At the end pos_ equals the number of entries, so entry() may be called only after first or
    // next returned true.
    if (++pos_ < entries_.size()) return true;
    errno = ENOENT;
    return false;
}

}  // namespace tk::host
