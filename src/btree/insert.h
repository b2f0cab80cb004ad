// Insertion of a key/item pair into a tree.
#pragma once
#include <cstdint>

#include "btree/engine_state.h"

namespace tk::bt {

// Inserts the pair; a failure also sets the engine's error and context numbers.
[[nodiscard]] CbResult insert_pair(TreeHandle& handle, const std::uint8_t* key, int key_len,
                                   std::int32_t item, bool duplicates);

// The longest key a tree of this block size accepts: one entry must fit in an internal node.
inline int max_key_len(int block_size) {
    return block_size - 28;
}

}  // namespace tk::bt
