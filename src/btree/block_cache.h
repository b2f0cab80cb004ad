// The block transfers of the buffered-file layer, with a cache of the blocks read or
// written in this run below the pool, the counterpart of the write-behind disk cache the DOS
// original ran on. A block the pool gave up is read back from memory. A dirty block the pool
// writes back only to free its buffer stays in memory until the file is flushed or closed
// (or the cache needs the room): the small pool does that on almost every insertion, and
// those writes would otherwise cost more than all the engine's own work.
//
// What reaches the file at once: every write the layer is asked to make now (a put with
// write-now, flush, close) and every write that extends the file, so that a full disk shows
// where the engine asked for the block. The blocks that wait reach the file in block order
// when it is flushed or closed. Until then the file keeps the tree of its last flush (plus
// zeroed new blocks), so a run that dies between flushes leaves that tree behind. A waiting
// write that fails keeps its copy and fails the next flush, which tries again.
//
// Copies are kept per file (device and inode), so that several handles on one file see
// each other's writes. They are written out and dropped when another handle on the file is
// opened (the file may have been changed while no handle of ours wrote it) and when its last
// handle closes. Changes made to the file by other programs while it is open are not seen,
// as the engine does not guard against them either. A handle the cache cannot take on (no
// memory) turns it off for the run.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tk::bt {

// Starts and ends the use of an open OS handle by the layer. Closing the last handle on a
// file writes its waiting blocks first: false (errno set) when one could not be written.
void block_cache_open(int handle);
[[nodiscard]] bool block_cache_close(int handle);

// Transfer exactly size bytes at block * size (an offset that must fit in 32 bits); false
// (errno set) when they could not be. A failed or short write drops the cached copy, as the file's
// bytes are then unknown. `sound` travels with a copy: the layer says so of bytes the engine has
// found to be a sound node, and a read from the copy gives it back (a read from the file gives
// false).
[[nodiscard]] bool read_block(int handle, std::int32_t block, int size, std::uint8_t* data,
                              bool* sound = nullptr);
enum class Write { at_once, may_wait };
[[nodiscard]] bool write_block(int handle, std::int32_t block, int size, const std::uint8_t* data,
                               Write when = Write::at_once, bool sound = false);
// Marks the copy of a block sound when it holds exactly these bytes.
void block_cache_mark_sound(int handle, std::int32_t block, int size, const std::uint8_t* data);

// Writes the waiting blocks of the handle's file, in block order: false (errno set) when
// one could not be written; that one keeps waiting.
[[nodiscard]] bool block_cache_flush(int handle);

// Sets the most bytes the cached copies may take (0 turns the cache off and empties it,
// writing out what was waiting); returns the previous limit.
std::size_t block_cache_limit(std::size_t bytes);
inline constexpr std::size_t kDefaultBlockCacheBytes = std::size_t{8} << 20;

}  // namespace tk::bt
