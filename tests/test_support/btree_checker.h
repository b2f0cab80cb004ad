// Walks a B-tree index file on disk and checks every structural rule of the format:
// control record and parity, level links, node layout, key packing and sharing, zeroed free
// space, pair order, separators. Independent of the engine's own code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "btree/cbtree.h"

namespace tk::test {

struct IndexPair {
    std::string key;
    std::int32_t item;
    bool operator==(const IndexPair&) const = default;
};

// One node as found on its level, left to right.
struct IndexNode {
    std::int32_t block;
    std::int32_t low_path;  // -1 for a leaf
    std::vector<IndexPair> pairs;
    std::vector<std::int32_t> children;  // entries' children of an internal node
};

struct IndexCheck {
    std::vector<std::string> problems;
    std::vector<std::vector<IndexNode>> levels;  // root level first
    std::vector<IndexPair> pairs;                // every leaf pair, left to right
    int depth = 0;
    bool ok() const { return problems.empty(); }
    std::string report() const;
};

IndexCheck check_index_bytes(const std::string& bytes, CompareFn compare);
IndexCheck check_index_file(const std::string& path, CompareFn compare);

}  // namespace tk::test
