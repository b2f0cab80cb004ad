#include "btree/block_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <list>
#include <new>
#include <unordered_map>
#include <vector>

#include "host/raw_file.h"

namespace tk::bt {

namespace {

// One file with handles open on it; its copies are keyed by its id and the block number.
struct CachedFile {
    dev_t device;
    ino_t inode;
    std::uint32_t id;
    int handles;
    int unit;  // the block size of every copy of this file, 0 before the first transfer
};

struct OpenHandle {
    int handle;
    std::uint32_t file_id;
};

struct Copy {
    std::uint64_t key;
    std::vector<std::uint8_t> bytes;
};

struct Cache {
    std::size_t limit = kDefaultBlockCacheBytes;
    std::size_t used = 0;
    std::uint32_t next_id = 1;
    std::vector<CachedFile> files;
    std::vector<OpenHandle> handles;
    std::list<Copy> copies;  // least recently used first
    std::unordered_map<std::uint64_t, std::list<Copy>::iterator> index;
};

Cache& cache() {
    static Cache c;
    return c;
}

std::uint64_t key_of(std::uint32_t file_id, std::int32_t block) {
    return (std::uint64_t{file_id} << 32) | static_cast<std::uint32_t>(block);
}

CachedFile* file_of(int handle) {
    Cache& c = cache();
    for (const OpenHandle& h : c.handles) {
        if (h.handle != handle) continue;
        for (CachedFile& f : c.files) {
            if (f.id == h.file_id) return &f;
        }
    }
    return nullptr;
}

void erase(std::list<Copy>::iterator it) {
    Cache& c = cache();
    c.used -= it->bytes.size();
    c.index.erase(it->key);
    c.copies.erase(it);
}

void drop_file(std::uint32_t id) {
    Cache& c = cache();
    for (auto it = c.copies.begin(); it != c.copies.end();) {
        auto next = std::next(it);
        if (it->key >> 32 == id) erase(it);
        it = next;
    }
}

void trim_to(std::size_t bytes) {
    Cache& c = cache();
    while (c.used > bytes && !c.copies.empty())
        erase(c.copies.begin());
}

// Keeps a copy of a block that the file now holds.
void store(std::uint64_t key, const std::uint8_t* data, int size) {
    Cache& c = cache();
    auto n = static_cast<std::size_t>(size);
    if (n > c.limit) return;
    auto found = c.index.find(key);
    if (found != c.index.end()) {
        std::memcpy(found->second->bytes.data(), data, n);
        c.copies.splice(c.copies.end(), c.copies, found->second);
        return;
    }
    trim_to(c.limit - n);
    try {
        c.copies.push_back(Copy{key, std::vector<std::uint8_t>(data, data + n)});
        c.index.emplace(key, std::prev(c.copies.end()));
        c.used += n;
    } catch (const std::bad_alloc&) {
        if (!c.copies.empty() && c.copies.back().key == key) c.copies.pop_back();
    }
}

void forget(std::uint64_t key) {
    Cache& c = cache();
    auto found = c.index.find(key);
    if (found != c.index.end()) erase(found->second);
}

// The cached file a transfer of `size` bytes on the handle may use, or null. A transfer of
// another block size than the copies have drops them, so that copies never overlap.
CachedFile* cached_file(int handle, int size) {
    if (cache().limit == 0) return nullptr;
    CachedFile* f = file_of(handle);
    if (f && f->unit != size) {
        drop_file(f->id);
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
    struct stat st;
    if (handle < 0 || ::fstat(handle, &st) != 0) return;
    block_cache_close(handle);  // a handle number the layer did not see closed
    auto f = std::find_if(c.files.begin(), c.files.end(), [&](const CachedFile& x) {
        return x.device == st.st_dev && x.inode == st.st_ino;
    });
    try {
        if (f == c.files.end()) {
            c.files.push_back(CachedFile{st.st_dev, st.st_ino, c.next_id++, 0, 0});
            f = std::prev(c.files.end());
        } else {
            drop_file(f->id);
        }
        c.handles.push_back(OpenHandle{handle, f->id});
        ++f->handles;
    } catch (const std::bad_alloc&) {
        // The handle goes uncached.
    }
}

void block_cache_close(int handle) {
    Cache& c = cache();
    auto h = std::find_if(c.handles.begin(), c.handles.end(),
                          [handle](const OpenHandle& x) { return x.handle == handle; });
    if (h == c.handles.end()) return;
    std::uint32_t id = h->file_id;
    c.handles.erase(h);
    auto f = std::find_if(c.files.begin(), c.files.end(),
                          [id](const CachedFile& x) { return x.id == id; });
    if (f != c.files.end() && --f->handles <= 0) {
        drop_file(id);
        c.files.erase(f);
    }
}

int read_block(int handle, std::int32_t block, int size, std::uint8_t* data) {
    long offset;
    if (!block_offset(block, size, offset)) return -1;
    CachedFile* f = cached_file(handle, size);
    Cache& c = cache();
    if (f) {
        auto found = c.index.find(key_of(f->id, block));
        if (found != c.index.end()) {
            std::memcpy(data, found->second->bytes.data(), static_cast<std::size_t>(size));
            c.copies.splice(c.copies.end(), c.copies, found->second);
            return 1;
        }
    }
    if (host::raw_pread(handle, data, static_cast<std::size_t>(size), offset) != size) return -1;
    if (f) store(key_of(f->id, block), data, size);
    return 1;
}

int write_block(int handle, std::int32_t block, int size, const std::uint8_t* data) {
    long offset;
    if (!block_offset(block, size, offset)) return -1;
    CachedFile* f = cached_file(handle, size);
    bool written = host::raw_pwrite(handle, data, static_cast<std::size_t>(size), offset) == size;
    if (f) {
        if (written) {
            store(key_of(f->id, block), data, size);
        } else {
            forget(key_of(f->id, block));
        }
    }
    return written ? 1 : -1;
}

std::size_t block_cache_limit(std::size_t bytes) {
    Cache& c = cache();
    std::size_t old = c.limit;
    c.limit = bytes;
    trim_to(bytes);
    return old;
}

}  // namespace tk::bt
