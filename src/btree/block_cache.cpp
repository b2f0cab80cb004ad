#include "btree/block_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <list>
#include <new>
#include <vector>

#include "host/files/raw_file.h"

namespace tk::bt {

namespace {

// Blocks past this number are never kept, so that a damaged file naming far blocks cannot
// make the index of a file large (a quarter of a GB of 512-byte blocks is below it).
constexpr std::size_t kIndexedBlocks = std::size_t{1} << 19;

struct CachedFile;

struct Copy {
    CachedFile* file;
    std::int32_t block;
    bool waiting;  // holds bytes the file has not been given yet
    bool sound;    // the layer found these bytes to be a sound node
    std::vector<std::uint8_t> bytes;
};

using CopyList = std::list<Copy>;

// One file with handles open on it, and where its copies are, by block number.
struct CachedFile {
    dev_t device;
    ino_t inode;
    int handles;
    int writer;        // an open handle on the file, for writing waiting blocks out
    long long length;  // bytes the file holds, as far as this run has seen
    int unit;          // the block size of every copy, 0 before the first transfer
    std::vector<CopyList::iterator> blocks;
    std::vector<bool> kept;
};

struct OpenHandle {
    int handle;
    CachedFile* file;
};

struct Cache {
    std::size_t limit = kDefaultBlockCacheBytes;
    std::size_t used = 0;
    std::list<CachedFile> files;  // stable addresses, as copies point to their file
    std::vector<OpenHandle> handles;
    CopyList copies;  // least recently used first
};

Cache& cache() {
    static Cache c;
    return c;
}

CachedFile* file_of(int handle) {
    for (const OpenHandle& h : cache().handles) {
        if (h.handle == handle) return h.file;
    }
    return nullptr;
}

bool kept(const CachedFile& f, std::int32_t block) {
    auto at = static_cast<std::size_t>(block);
    return at < f.kept.size() && f.kept[at];
}

long long offset_of(const Copy& c) {
    return static_cast<long long>(c.block) * c.file->unit;
}

// Gives the file a waiting copy's bytes; false (errno set) when the write failed.
bool write_out(Copy& c) {
    const auto n = c.bytes.size();
    errno = 0;
    if (host::raw_pwrite(c.file->writer, c.bytes.data(), n, static_cast<long>(offset_of(c))) !=
        static_cast<long>(n)) {
        if (errno == 0) errno = EIO;
        return false;
    }
    c.waiting = false;
    return true;
}

void erase(CopyList::iterator it) {
    Cache& c = cache();
    c.used -= it->bytes.size();
    it->file->kept[static_cast<std::size_t>(it->block)] = false;
    c.copies.erase(it);
}

// Most bytes one gathered write takes, and the most blocks already on disk it takes along
// between two waiting ones (writing those few again costs less than another call).
constexpr std::size_t kGatheredBytes = std::size_t{256} << 10;
constexpr std::size_t kGapBlocks = 8;

// Gives the file the run of copies of adjacent blocks with one write; false (errno set) when
// it failed or came up short, and then every waiting copy of the run keeps waiting. The run
// starts and ends with waiting copies; those between that do not wait hold the file's bytes.
bool write_run(CachedFile& f, const std::vector<Copy*>& run, std::vector<std::uint8_t>& bytes) {
    if (run.size() == 1) return write_out(*run.front());
    bytes.clear();
    for (const Copy* c : run)
        bytes.insert(bytes.end(), c->bytes.begin(), c->bytes.end());
    errno = 0;
    if (host::raw_pwrite(f.writer, bytes.data(), bytes.size(),
                         static_cast<long>(offset_of(*run.front()))) !=
        static_cast<long>(bytes.size())) {
        if (errno == 0) errno = EIO;
        return false;
    }
    for (Copy* c : run)
        c->waiting = false;
    return true;
}

// Writes the file's waiting copies in block order, each run of adjacent blocks with one
// call; false with errno of the first failure.
bool flush_file(CachedFile& f) {
    bool rc = true;
    int error = 0;
    std::vector<Copy*> run, gap;
    std::vector<std::uint8_t> bytes;
    std::size_t run_bytes = 0;
    const std::size_t unit = static_cast<std::size_t>(f.unit);
    const auto write_waiting = [&] {
        gap.clear();
        if (run.empty()) return;
        if (!write_run(f, run, bytes) && rc) {
            rc = false;
            error = errno;
        }
        run.clear();
        run_bytes = 0;
    };
    for (std::size_t at = 0; at < f.kept.size(); ++at) {
        Copy* c = f.kept[at] ? &*f.blocks[at] : nullptr;
        if (!c || c->bytes.size() != unit) {
            write_waiting();
            if (c && c->waiting) {
                run.push_back(c);
                write_waiting();
            }
            continue;
        }
        if (!c->waiting) {
            // A copy the file holds already: taken along only if another waiting one follows
            // soon.
            if (run.empty()) continue;
            gap.push_back(c);
            if (gap.size() > kGapBlocks) write_waiting();
            continue;
        }
        if (run_bytes + (gap.size() + 1) * unit > kGatheredBytes) write_waiting();
        run.insert(run.end(), gap.begin(), gap.end());
        run_bytes += gap.size() * unit;
        gap.clear();
        run.push_back(c);
        run_bytes += unit;
    }
    write_waiting();
    if (!rc) errno = error;
    return rc;
}

// Writes the file's waiting copies and drops every copy; a copy that could not be written
// stays, so that its bytes are not lost.
bool drop_file(CachedFile& f) {
    bool rc = flush_file(f);
    for (std::size_t at = 0; at < f.kept.size(); ++at) {
        if (f.kept[at] && !f.blocks[at]->waiting) erase(f.blocks[at]);
    }
    if (rc) {
        f.blocks.clear();
        f.kept.clear();
    }
    return rc;
}

// Drops the least recently used copies until no more than `bytes` are kept. A waiting one
// is written first together with every other waiting copy of its file, adjacent blocks
// gathered, as the next flush would write them; one that cannot be written stays for the
// next flush to report.
void trim_to(std::size_t bytes) {
    Cache& c = cache();
    for (auto it = c.copies.begin(); c.used > bytes && it != c.copies.end();) {
        auto next = std::next(it);
        if (it->waiting) flush_file(*it->file);
        if (!it->waiting) erase(it);
        it = next;
    }
}

void touch(CopyList::iterator it) {
    CopyList& copies = cache().copies;
    copies.splice(copies.end(), copies, it);
}

// Keeps a copy of a block: one the file holds, or with `waiting` one it is still to be
// given. False when the block could not be kept (too far, no room or no memory).
bool store(CachedFile& f, std::int32_t block, const std::uint8_t* data, int size, bool waiting,
           bool sound) {
    Cache& c = cache();
    auto n = static_cast<std::size_t>(size);
    auto at = static_cast<std::size_t>(block);
    if (kept(f, block)) {
        Copy& copy = *f.blocks[at];
        std::memcpy(copy.bytes.data(), data, n);
        copy.waiting = waiting;
        copy.sound = sound;
        touch(f.blocks[at]);
        return true;
    }
    if (n > c.limit || at >= kIndexedBlocks) return false;
    trim_to(c.limit - n);
    try {
        if (at >= f.kept.size()) {
            std::size_t grown = std::min(std::max(at + 1, f.kept.size() * 2), kIndexedBlocks);
            f.blocks.resize(grown);
            f.kept.resize(grown, false);
        }
        c.copies.push_back(
            Copy{&f, block, waiting, sound, std::vector<std::uint8_t>(data, data + n)});
    } catch (const std::bad_alloc&) {
        return false;
    }
    f.blocks[at] = std::prev(c.copies.end());
    f.kept[at] = true;
    c.used += n;
    return true;
}

void forget(CachedFile& f, std::int32_t block) {
    if (kept(f, block)) erase(f.blocks[static_cast<std::size_t>(block)]);
}

// The cached file a transfer of `size` bytes on the handle may use, or null. A transfer of
// another block size than the copies have drops them, so that copies never overlap.
CachedFile* cached_file(int handle, int size) {
    CachedFile* f = file_of(handle);
    if (f && f->unit != size) {
        if (!drop_file(*f)) return nullptr;  // an unwritten copy of the old size remains
        f->unit = size;
    }
    return f;
}

bool block_offset(std::int32_t block, int size, long& offset) {
    long long at = static_cast<long long>(block) * size;
    if (block < 0 || size <= 0 || at > std::numeric_limits<std::int32_t>::max()) return false;
    offset = static_cast<long>(at);
    return true;
}

}  // namespace

void block_cache_open(int handle) {
    Cache& c = cache();
    if (handle < 0) return;
    // A handle number the layer did not see closed: what it held is written out or dropped.
    (void)block_cache_close(handle);
    // A handle the cache does not know could write a file that others read from their
    // copies, so a handle that cannot be taken on turns the cache off.
    struct stat st;
    if (::fstat(handle, &st) != 0) {
        block_cache_limit(0);
        return;
    }
    try {
        c.handles.reserve(c.handles.size() + 1);
        auto f = std::find_if(c.files.begin(), c.files.end(), [&](const CachedFile& x) {
            return x.device == st.st_dev && x.inode == st.st_ino;
        });
        if (f == c.files.end()) {
            c.files.push_back(CachedFile{st.st_dev, st.st_ino, 0, handle, 0, 0, {}, {}});
            f = std::prev(c.files.end());
        } else {
            drop_file(*f);
            if (::fstat(handle, &st) != 0) st.st_size = 0;
        }
        f->length = std::max<long long>(f->length, st.st_size);
        c.handles.push_back(OpenHandle{handle, &*f});
        ++f->handles;
    } catch (const std::bad_alloc&) {
        block_cache_limit(0);
    }
}

bool block_cache_close(int handle) {
    Cache& c = cache();
    auto h = std::find_if(c.handles.begin(), c.handles.end(),
                          [handle](const OpenHandle& x) { return x.handle == handle; });
    if (h == c.handles.end()) return true;
    CachedFile* f = h->file;
    c.handles.erase(h);
    if (--f->handles > 0) {
        if (f->writer == handle) {
            for (const OpenHandle& other : c.handles)
                if (other.file == f) f->writer = other.handle;
        }
        return true;
    }
    bool rc = flush_file(*f);
    // Whatever could not be written goes with the last handle, as the pool's own buffers do.
    for (auto it = c.copies.begin(); it != c.copies.end();) {
        auto next = std::next(it);
        if (it->file == f) erase(it);
        it = next;
    }
    c.files.remove_if([f](const CachedFile& x) { return &x == f; });
    return rc;
}

bool read_block(int handle, std::int32_t block, int size, std::uint8_t* data, bool* sound) {
    if (sound) *sound = false;
    long offset;
    if (!block_offset(block, size, offset)) return false;
    CachedFile* f = cached_file(handle, size);
    if (f && kept(*f, block)) {
        auto it = f->blocks[static_cast<std::size_t>(block)];
        std::memcpy(data, it->bytes.data(), static_cast<std::size_t>(size));
        if (sound) *sound = it->sound;
        touch(it);
        return true;
    }
    if (host::raw_pread(handle, data, static_cast<std::size_t>(size), offset) != size) return false;
    if (f) store(*f, block, data, size, false, false);
    return true;
}

bool write_block(int handle, std::int32_t block, int size, const std::uint8_t* data, Write when,
                 bool sound) {
    long offset;
    if (!block_offset(block, size, offset)) return false;
    CachedFile* f = cached_file(handle, size);
    const long long end = static_cast<long long>(offset) + size;
    // A block inside the file may wait in the cache; one that extends it is written now.
    if (f && when == Write::may_wait && end <= f->length &&
        store(*f, block, data, size, true, sound))
        return true;
    bool written = host::raw_pwrite(handle, data, static_cast<std::size_t>(size), offset) == size;
    if (f) {
        if (written) {
            f->length = std::max(f->length, end);
            if (!store(*f, block, data, size, false, sound)) forget(*f, block);
        } else if (!kept(*f, block) || !f->blocks[static_cast<std::size_t>(block)]->waiting) {
            forget(*f, block);
        }
        // A waiting copy stays: its write was taken, and the next flush puts those bytes
        // back over whatever part of the failed one reached the file.
    }
    return written;
}

void block_cache_mark_sound(int handle, std::int32_t block, int size, const std::uint8_t* data) {
    CachedFile* f = file_of(handle);
    if (!f || f->unit != size || !kept(*f, block)) return;
    Copy& copy = *f->blocks[static_cast<std::size_t>(block)];
    if (std::memcmp(copy.bytes.data(), data, copy.bytes.size()) == 0) copy.sound = true;
}

bool block_cache_flush(int handle) {
    CachedFile* f = file_of(handle);
    return f ? flush_file(*f) : true;
}

std::size_t block_cache_limit(std::size_t bytes) {
    Cache& c = cache();
    std::size_t old = c.limit;
    c.limit = bytes;
    trim_to(bytes);
    return old;
}

}  // namespace tk::bt
