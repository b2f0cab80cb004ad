// btree-build: makes a new index file from lines of "key item" on standard input.
//   btree-build [--block-size N] [--buffers N] FILE
// Keys are words without blanks, items decimal numbers; duplicate keys are allowed.
// The index is built under a temporary name beside FILE and renamed over it only when it
// is complete: an existing index stays whole until then, also when the build fails or is
// killed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "btree/cb_names.h"
#include "btree/cbtree.h"
#include "host/files/file_replace.h"
#include "host/files/paths.h"

namespace {

int usage() {
    std::fputs("usage: btree-build [--block-size N] [--buffers N] FILE < pairs\n", stderr);
    return 2;
}

bool parse_number(const char* text, long lo, long hi, long& out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

// The index being built: a temporary file beside the target, removed unless it took the
// target's place.
class NewIndex {
  public:
    explicit NewIndex(const std::string& target) : target_(target) {
        const tk::host::PathParts parts = tk::host::split_path(target);
        temp_ = std::string(parts.dir) + "." + std::string(parts.name) + ".tk" +
                std::to_string(::getpid()) + "-0";
    }
    ~NewIndex() {
        if (!placed_) ::unlink(temp_.c_str());
    }
    NewIndex(const NewIndex&) = delete;
    NewIndex& operator=(const NewIndex&) = delete;

    const std::string& path() const { return temp_; }

    // Puts the finished index (closed by the engine) on disk and in the target's place, with
    // the old index's permissions. False with errno set; the old index is then untouched.
    bool place() {
        const int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st;
        if (::stat(target_.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
        const bool synced = ::fsync(fd) == 0;
        const int error = errno;
        ::close(fd);
        if (!synced) {
            errno = error;
            return false;
        }
        if (!tk::host::dos_replace(temp_, target_)) {
            // A failed sync of the folder after the rename still leaves the new index there.
            placed_ = !tk::host::dos_exists(temp_);
            return false;
        }
        placed_ = true;
        return true;
    }

  private:
    std::string target_;
    std::string temp_;
    bool placed_ = false;
};

int engine_failure() {
    tk::cb_print_failure();
    // The failure being reported is the one that counts.
    (void)tk::cbexit();
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    long block_size = 0, buffers = 0;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--block-size" || arg == "--buffers") && i + 1 < argc) {
            long& target = arg == "--block-size" ? block_size : buffers;
            if (!parse_number(argv[++i], 1, SHRT_MAX, target)) {
                std::fprintf(stderr, "btree-build: bad number for %s: %s\n", arg.c_str(), argv[i]);
                return 2;
            }
        } else if (!file && arg.size() > 0 && arg[0] != '-') {
            file = argv[i];
        } else {
            return usage();
        }
    }
    if (!file) return usage();
    long buffer_size = block_size > 512 ? block_size : 0;  // the pool must hold a block
    if (!tk::cbinit(static_cast<std::int16_t>(buffers), static_cast<std::int16_t>(buffer_size))
             .ok()) {
        return engine_failure();
    }
    NewIndex index(file);
    tk::TreeHandle* tree =
        tk::cbcreate(index.path().c_str(), nullptr, static_cast<std::int16_t>(block_size));
    if (!tree) return engine_failure();
    std::string line;
    long line_no = 0;
    while (std::getline(std::cin, line)) {
        ++line_no;
        std::istringstream in(line);
        std::string key, item_text, rest;
        if (!(in >> key)) continue;  // blank line
        long item = 0;
        if (!(in >> item_text) || (in >> rest) ||
            !parse_number(item_text.c_str(), INT32_MIN, INT32_MAX, item)) {
            std::fprintf(stderr, "btree-build: line %ld: expected \"key item\"\n", line_no);
            // Nothing was inserted from this line; the tool ends with the input error.
            (void)tk::cbexit();
            return 2;
        }
        if (key.size() > static_cast<std::size_t>(SHRT_MAX) ||
            !tk::cbinsert(tree, key.data(), static_cast<std::int16_t>(key.size()),
                          static_cast<std::int32_t>(item), 1)
                 .ok()) {
            std::fprintf(stderr, "btree-build: line %ld: key \"%s\" not inserted\n", line_no,
                         key.c_str());
            if (tk::cb_status().error == 0) {
                std::fputs("key too long for the index\n", stderr);
                // The tool ends with the refused key as its error.
                (void)tk::cbexit();
                return 1;
            }
            return engine_failure();
        }
    }
    if (!tk::cbflush(tree).ok() || !tk::cbclose(tree).ok()) return engine_failure();
    if (!tk::cbexit().ok()) return engine_failure();
    if (!index.place()) {
        std::fprintf(stderr, "btree-build: %s: %s\n", file, std::strerror(errno));
        return 1;
    }
    return 0;
}
