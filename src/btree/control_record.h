// The control record in block 0 of an index file, and block allocation.
#pragma once
#include <cstdint>

#include "btree/cbtree.h"

namespace tk {

struct TreeFile;

inline constexpr int kControlSize = 26;

struct ControlRecord {
    std::int16_t block_size = 0;
    std::int32_t root = 0;
    std::int32_t last_block = 0;
    std::int32_t first_leaf = 0;
    std::int32_t last_leaf = 0;
    std::int32_t unused_head = 0;
    std::int16_t depth = 0;
    std::uint16_t parity = 0;
};

// Writes the 26 bytes (the parity word as held in the record).
void encode_control(const ControlRecord& c, std::uint8_t* out);
ControlRecord decode_control(const std::uint8_t* in);
// Exclusive-or of the twelve words at offsets 0..22 of an encoded record.
std::uint16_t control_parity(const std::uint8_t* encoded);

namespace bt {

// Each sets the engine's error and context numbers on failure.
[[nodiscard]] CbResult read_control(TreeFile& tree);
[[nodiscard]] CbResult write_control(TreeFile& tree);
[[nodiscard]] CbResult make_control(TreeFile& tree, std::int16_t block_size);
// A pinned block from the unused chain or past the end of the file; null on failure.
std::uint8_t* get_unused_or_new_block(TreeFile& tree, std::int32_t& block);

}  // namespace bt
}  // namespace tk
