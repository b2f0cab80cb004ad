// A read-only walk of an index file's bytes that reports what is wrong with its structure:
// the control record, blocks outside the file or reached twice, node layout, node kinds per
// level, child and sibling links, key order along each level and the separators. The leaf
// pairs found are handed back for checks against what the index describes. Nothing here
// uses the engine's buffers or state.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "btree/cbtree.h"

namespace tk::bt {

struct TreeFinding {
    std::string kind;  // lower case with dashes ("index-key-order", ...)
    std::int32_t block = -1;
    long offset = -1;  // the byte offset of the block, or of the field, in the file
    std::string details;
};

struct TreePair {
    std::string key;
    std::int32_t item = 0;
    std::int32_t block = 0;  // the leaf it was found in
};

struct TreeCheck {
    std::vector<TreeFinding> findings;
    std::vector<TreePair> pairs;  // leaf pairs, left to right, of the leaves that could be read
    bool usable = false;          // the control record could be read: the walk took place
    std::int32_t block_size = 0;
};

// Checks the whole index file `bytes`, ordered by `compare`.
TreeCheck check_tree(std::string_view bytes, CompareFn compare);

}  // namespace tk::bt
