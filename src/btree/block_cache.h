// The block transfers of the buffered-file layer, with a write-through cache of the blocks
// read or written in this run, the counterpart of the disk cache the DOS original ran on.
// A block the pool gave up is read back from memory; every write still goes to the file at
// once, so the file holds at every moment exactly what it would without the cache.
//
// Copies are kept per file (device and inode), so that several handles on one file see
// each other's writes. They are dropped when a handle on the file is opened (the file may
// have been re-created or changed while no handle held it) and when its last handle
// closes. Changes made to the file by other programs while it is open are not seen, as the
// engine does not guard against them either. A handle the cache cannot take on (no memory)
// turns it off for the run.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tk::bt {

// Starts and ends the use of an open OS handle by the layer.
void block_cache_open(int handle);
void block_cache_close(int handle);

// Transfer exactly size bytes at block * size (an offset that must fit in 32 bits); 1 or
// -1. A failed or short write drops the cached copy, as the file's bytes are then unknown.
int read_block(int handle, std::int32_t block, int size, std::uint8_t* data);
int write_block(int handle, std::int32_t block, int size, const std::uint8_t* data);

// Sets the most bytes the cached copies may take (0 turns the cache off and empties it);
// returns the previous limit.
std::size_t block_cache_limit(std::size_t bytes);
inline constexpr std::size_t kDefaultBlockCacheBytes = std::size_t{8} << 20;

}  // namespace tk::bt
