#include "btree/buffered_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "btree/block_cache.h"
#include "host/files/raw_file.h"

namespace tk {

namespace {

// Every live pool and buffered file; operations refuse objects not found here.
struct LbfRegistry {
    std::vector<std::unique_ptr<BufferPool>> pools;
    std::vector<std::unique_ptr<BufferedFile>> files;
    LbfResult result = LBF_OK;
    // The file last found registered with its pool; forgotten when any file or pool goes.
    const BufferedFile* known_file = nullptr;
};

// Constant-initialised, so that the many lookups of a run pay no initialisation check.
constinit LbfRegistry the_registry;

LbfRegistry& registry() {
    return the_registry;
}

void set_result(LbfResult code) {
    registry().result = code;
}

// Compares addresses without following p, so a pointer to an object already freed can be looked up
// and refused.
template <class T>
auto find_entry(std::vector<std::unique_ptr<T>>& list, const T* p) {
    return std::find_if(list.begin(), list.end(), [p](const auto& e) { return e.get() == p; });
}

bool pool_known(const BufferPool* pool) {
    auto& pools = registry().pools;
    return pool && find_entry(pools, pool) != pools.end();
}

// Validates a file and its pool, setting the result code; true when both are registered.
bool file_known(const BufferedFile* file) {
    // A match skips both searches. This holds only because lbfclose and lbffreepool clear
    // known_file; code that removes a file or pool some other way must clear it too.
    if (file && file == registry().known_file) {
        set_result(LBF_OK);
        return true;
    }
    auto& files = registry().files;
    if (!file || find_entry(files, file) == files.end()) {
        set_result(LBF_NO_FILE);
        return false;
    }
    // A file outlives its pool when lbffreepool runs first; its pool pointer then dangles and may
    // only be compared, not followed.
    if (!pool_known(file->pool)) {
        set_result(LBF_NO_POOL);
        return false;
    }
    set_result(LBF_OK);
    registry().known_file = file;
    return true;
}

bool write_back(PoolBuffer& b, bt::Write when = bt::Write::at_once) {
    if (!bt::write_block(b.owner, b.block, b.block_size, b.data.data(), when, b.checked))
        return false;
    b.dirty = 0;
    return true;
}

void make_free(PoolBuffer& b) {
    // No open file has handle -1, as lbfopen refuses negative handles, so find_block cannot match
    // a free buffer.
    b.owner = -1;
    b.block = -1;
    b.dirty = 0;
    b.checked = false;
}

void touch(BufferPool& pool, std::list<PoolBuffer>::iterator it) {
    // Splicing relinks the list node without moving the buffer, so iterators and data pointers
    // held by callers stay valid.
    pool.buffers.splice(pool.buffers.end(), pool.buffers, it);
}

// A clean buffer holding the file's block.
void assign(PoolBuffer& b, const BufferedFile& file, std::int32_t block) {
    b.owner = file.handle;
    b.block = block;
    b.block_size = file.block_size;
    b.dirty = 0;
    b.checked = false;
}

std::uint8_t* pin(BufferPool& pool, std::list<PoolBuffer>::iterator it) {
    // Pins are counted: a block fetched twice needs two puts or releases before it can be evicted.
    ++it->pins;
    touch(pool, it);
    return it->data.data();
}

// Least recently used unpinned buffer, written back when dirty and made free.
std::list<PoolBuffer>::iterator choose_victim(BufferPool& pool) {
    for (auto it = pool.buffers.begin(); it != pool.buffers.end(); ++it) {
        if (it->pins > 0) continue;
        // Only to free the buffer: the block may wait below for the file's next flush.
        if (it->dirty && !write_back(*it, bt::Write::may_wait)) {
            set_result(LBF_IO);
            continue;
        }
        // What the engine found of the node stays with the copy below.
        if (it->checked && it->owner >= 0)
            bt::block_cache_mark_sound(it->owner, it->block, it->block_size, it->data.data());
        make_free(*it);
        return it;
    }
    set_result(LBF_NO_BUFFER);
    return pool.buffers.end();
}

std::list<PoolBuffer>::iterator find_block(BufferPool& pool, int handle, std::int32_t block) {
    // Searches from the most recently used end, where a block in repeated use is found soonest.
    for (auto it = pool.buffers.end(); it != pool.buffers.begin();) {
        --it;
        if (it->owner == handle && it->block == block) return it;
    }
    return pool.buffers.end();
}

std::list<PoolBuffer>::iterator find_data(BufferedFile& file, const std::uint8_t* data) {
    auto& list = file.pool->buffers;
    for (auto it = list.end(); it != list.begin();) {
        --it;
        // The pointer must be the start of the buffer, exactly as lbfget or lbfnew returned it;
        // one into the middle of a block is not found.
        if (it->data.data() == data && it->owner == file.handle) return it;
    }
    return list.end();
}

int add_buffers(BufferPool& pool, int count) {
    int added = 0;
    try {
        for (; added < count; ++added) {
            PoolBuffer b;
            b.data.assign(static_cast<std::size_t>(pool.buffer_size), 0);
            // New buffers go to the least recently used end, so they are taken before any block in
            // the pool is evicted. Those added before memory ran out stay.
            pool.buffers.push_front(std::move(b));
        }
    } catch (const std::bad_alloc&) {
        set_result(LBF_NO_MEMORY);
    }
    return added;
}

// Hands every dirty buffer of the file to the block cache, whose flush (which every caller
// makes next) writes them with the blocks waiting there, adjacent ones with one call; without
// the cache they are written here. -1 (code 4) if any write failed.
bool flush_file(BufferedFile& file) {
    bool rc = true;
    for (auto& b : file.pool->buffers) {
        if (b.owner != file.handle || !b.dirty) continue;
        if (!write_back(b, bt::Write::may_wait)) {
            set_result(LBF_IO);
            rc = false;
        }
    }
    return rc;
}

}  // namespace

LbfResult lbf_result() {
    return registry().result;
}

BufferPool* lbfpool(int buffer_size, int count) {
    set_result(LBF_OK);
    std::unique_ptr<BufferPool> pool;
    try {
        pool = std::make_unique<BufferPool>();
    } catch (const std::bad_alloc&) {
        set_result(LBF_NO_MEMORY);
        return nullptr;
    }
    pool->buffer_size = static_cast<std::int16_t>(buffer_size);
    if (buffer_size <= 0 || add_buffers(*pool, count) < count) {
        set_result(LBF_NO_MEMORY);
        return nullptr;
    }
    // Registered only when complete; on the earlier returns the unique_ptr frees the partly built
    // pool.
    registry().pools.push_back(std::move(pool));
    return registry().pools.back().get();
}

bool lbffreepool(BufferPool* pool) {
    if (!pool_known(pool)) return set_result(LBF_NO_POOL), false;
    set_result(LBF_OK);
    bool rc = true;
    std::vector<int> written;
    for (auto& b : pool->buffers) {
        if (!b.dirty || b.owner < 0) continue;
        if (!write_back(b)) {
            set_result(LBF_IO);
            rc = false;
        } else if (std::find(written.begin(), written.end(), b.owner) == written.end()) {
            written.push_back(b.owner);
        }
    }
    // The files stay open, so what the pool wrote is handed on to them now.
    for (int handle : written) {
        if (!bt::block_cache_flush(handle)) {
            set_result(LBF_IO);
            rc = false;
        }
    }
    auto& pools = registry().pools;
    pools.erase(find_entry(pools, pool));
    registry().known_file = nullptr;
    return rc;
}

int lbfaddbufs(BufferPool* pool, int count) {
    if (!pool_known(pool)) return set_result(LBF_NO_POOL), 0;
    set_result(LBF_OK);
    return add_buffers(*pool, std::max(count, 0));
}

int lbfrmbufs(BufferPool* pool, int count) {
    if (!pool_known(pool)) return set_result(LBF_NO_POOL), 0;
    set_result(LBF_OK);
    int removed = 0;
    for (; removed < count; ++removed) {
        auto it = choose_victim(*pool);
        // Stops early when nothing more can be freed: with 5 buffers, 2 of them pinned, a request
        // for 4 removes 3 and leaves LBF_NO_BUFFER as the result.
        if (it == pool->buffers.end()) break;
        pool->buffers.erase(it);
    }
    return removed;
}

BufferedFile* lbfopen(const char* path, BufferPool* pool) {
    if (!pool_known(pool)) return set_result(LBF_NO_POOL), nullptr;
    set_result(LBF_OK);
    int handle = host::raw_open(path, host::RAW_READ_WRITE);
    if (handle < 0) return set_result(LBF_IO), nullptr;
    std::uint8_t head[2];
    if (host::raw_read(handle, head, 2) != 2) {
        // Nothing was written: the open is the failure reported.
        (void)host::raw_close(handle);
        return set_result(LBF_IO), nullptr;
    }
    int block_size = head[0] | (head[1] << 8);
    if (block_size > pool->buffer_size) {
        // Nothing was written: the open is the failure reported.
        (void)host::raw_close(handle);
        return set_result(LBF_BLOCK_SIZE), nullptr;
    }
    try {
        auto file = std::make_unique<BufferedFile>();
        file->handle = handle;
        file->pool = pool;
        file->block_size = static_cast<std::int16_t>(block_size);
        registry().files.push_back(std::move(file));
    } catch (const std::bad_alloc&) {
        // Nothing was written: the open is the failure reported.
        (void)host::raw_close(handle);
        return set_result(LBF_NO_MEMORY), nullptr;
    }
    bt::block_cache_open(handle);
    return registry().files.back().get();
}

bool lbfclose(BufferedFile* file) {
    if (!file_known(file)) return false;
    bool rc = flush_file(*file);
    for (auto& b : file->pool->buffers) {
        if (b.owner != file->handle) continue;
        if (b.pins > 0) {
            set_result(LBF_PINNED);
            rc = false;
        } else {
            make_free(b);
        }
    }
    if (!bt::block_cache_close(file->handle)) {
        set_result(LBF_IO);
        rc = false;
    }
    if (!host::raw_close(file->handle)) {
        set_result(LBF_IO);
        rc = false;
    }
    auto& files = registry().files;
    files.erase(find_entry(files, file));
    registry().known_file = nullptr;
    return rc;
}

std::uint8_t* lbfget(BufferedFile* file, std::int32_t block) {
    if (!file_known(file)) return nullptr;
    BufferPool& pool = *file->pool;
    auto it = find_block(pool, file->handle, block);
    if (it == pool.buffers.end()) {
        it = choose_victim(pool);
        if (it == pool.buffers.end()) return nullptr;
        bool sound = false;
        if (!bt::read_block(file->handle, block, file->block_size, it->data.data(), &sound)) {
            set_result(LBF_IO);
            return nullptr;
        }
        assign(*it, *file, block);
        it->checked = sound;
    }
    return pin(pool, it);
}

std::uint8_t* lbfnew(BufferedFile* file, std::int32_t block) {
    if (!file_known(file)) return nullptr;
    BufferPool& pool = *file->pool;
    // A stale cached copy of the block is taken over rather than duplicated.
    auto it = find_block(pool, file->handle, block);
    // Clearing a pinned buffer would wipe bytes another holder is still using.
    if (it != pool.buffers.end() && it->pins > 0) return set_result(LBF_NO_BUFFER), nullptr;
    if (it == pool.buffers.end()) it = choose_victim(pool);
    if (it == pool.buffers.end()) return nullptr;
    std::fill(it->data.begin(), it->data.end(), std::uint8_t{0});
    // The zeroed buffer starts clean, so it reaches the file only if the caller returns it with
    // lbfput. Unwritten changes in a buffer taken over are discarded.
    assign(*it, *file, block);
    return pin(pool, it);
}

namespace {
bool unpin(BufferedFile* file, std::uint8_t* data, int mode) {
    if (!file_known(file)) return false;
    auto it = find_data(*file, data);
    if (it == file->pool->buffers.end() || it->pins <= 0) return set_result(LBF_NO_BUFFER), false;
    --it->pins;
    touch(*file->pool, it);
    if (mode == 1) it->dirty = 1;
    if (mode == 2 && !write_back(*it)) return set_result(LBF_IO), false;
    return true;
}
}  // namespace

bool lbfput(BufferedFile* file, std::uint8_t* data, int write_now) {
    return unpin(file, data, write_now ? 2 : 1);
}

bool lbfrelease(BufferedFile* file, std::uint8_t* data) {
    return unpin(file, data, 0);
}

bool lbfflush(BufferedFile* file) {
    if (!file_known(file)) return false;
    bool rc = flush_file(*file);
    if (!bt::block_cache_flush(file->handle)) {
        set_result(LBF_IO);
        rc = false;
    }
    return rc;
}

bool lbf_checked(BufferedFile* file, const std::uint8_t* data) {
    // The file is used without a registry check, so it must be open and its pool alive.
    auto it = find_data(*file, data);
    return it != file->pool->buffers.end() && it->checked;
}

void lbf_mark_checked(BufferedFile* file, const std::uint8_t* data) {
    auto it = find_data(*file, data);
    if (it != file->pool->buffers.end()) it->checked = true;
}

}  // namespace tk
