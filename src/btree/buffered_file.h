// The LRU buffered-file layer: fixed-size blocks of index files cached in one pool of
// buffers shared by all open files, pinned while in use and written back lazily.
#pragma once
#include <cstdint>
#include <list>
#include <vector>

namespace tk {

// Last-result codes of the layer (lbf_result()).
enum LbfResult : int {
    LBF_OK = 0,
    LBF_NO_POOL = 1,     // pool not registered
    LBF_NO_MEMORY = 2,   // out of memory
    LBF_NO_BUFFER = 3,   // every buffer pinned, or none could be written back
    LBF_IO = 4,          // open, seek, read or write did not complete
    LBF_PINNED = 6,      // a buffer of the file was still pinned at close
    LBF_BLOCK_SIZE = 7,  // the file's block size exceeds the pool's buffer size
    LBF_NO_FILE = 8,     // file not registered
};

struct PoolBuffer {
    std::int16_t pins = 0;
    int owner = -1;  // OS handle of the owning file, -1 when free
    std::int32_t block = -1;
    std::int16_t block_size = 0;
    std::int16_t dirty = 0;
    bool checked = false;  // the engine found a sound node here (or in the copy it came from)
    std::vector<std::uint8_t> data;  // pool buffer size bytes
};

struct BufferPool {
    std::int16_t buffer_size = 0;
    std::list<PoolBuffer> buffers;  // least recently used first
};

struct BufferedFile {
    int handle = -1;
    BufferPool* pool = nullptr;
    std::int16_t block_size = 0;
};

// The calls that only succeed or fail give false on failure, and lbf_result() names it;
// those that give a pool, file or block give null then; the buffer counts are counts.
[[nodiscard]] BufferPool* lbfpool(int buffer_size, int count);
[[nodiscard]] bool lbffreepool(BufferPool* pool);
int lbfaddbufs(BufferPool* pool, int count);
int lbfrmbufs(BufferPool* pool, int count);
[[nodiscard]] BufferedFile* lbfopen(const char* path, BufferPool* pool);
[[nodiscard]] bool lbfclose(BufferedFile* file);
[[nodiscard]] std::uint8_t* lbfget(BufferedFile* file, std::int32_t block);
[[nodiscard]] std::uint8_t* lbfnew(BufferedFile* file, std::int32_t block);
[[nodiscard]] bool lbfput(BufferedFile* file, std::uint8_t* data, int write_now);
[[nodiscard]] bool lbfrelease(BufferedFile* file, std::uint8_t* data);
[[nodiscard]] bool lbfflush(BufferedFile* file);

// The result code of the most recent layer operation.
[[nodiscard]] LbfResult lbf_result();

// For the engine: whether the node in a buffer it holds has been found sound since the block
// was read from the file, and marking it so. Neither sets the result code.
[[nodiscard]] bool lbf_checked(BufferedFile* file, const std::uint8_t* data);
void lbf_mark_checked(BufferedFile* file, const std::uint8_t* data);

}  // namespace tk
