// A tree node in a block buffer. Every integer is little-endian:
//
//   offset 0   int32  low path: -1 marks a leaf; in an internal node the block of the child
//                     holding every pair below entry 0's pair (0 never occurs in a node of
//                     the tree: finding it while descending means the tree is corrupted)
//          4   int32  left sibling on the same level, 0 = none
//          8   int32  right sibling, 0 = none
//         12   int16  entry count, signed. In an internal node -1 means it has no low path
//                     yet (a new right sibling before entries arrive, or a node whose low
//                     path was moved away); 0 means it has its low path and no entries
//         14   int16  key area start: the lowest key byte in use; the block size when no key
//                     bytes are stored
//         16          the entry array: leaf entries of 8 bytes (key offset int16, key length
//                     int16, item int32), internal entries of 12 (the same and child int32)
//
// The keys are packed from the key area start to the end of the block in entry order (the
// last entry's key ends at the block end); adjacent entries whose keys compare equal share
// one copy and the same key offset. Unused space is zero. Pairs are ordered by key, then by
// item as a signed number.
#pragma once
#include <cstdint>

#include "btree/cbtree.h"
#include "btree/little_endian.h"

namespace tk::bt {

inline constexpr int kNodeHeader = 16;
inline constexpr int kLeafEntry = 8;
inline constexpr int kInternalEntry = 12;
inline constexpr std::int32_t kLeafMark = -1;

// A key/item pair to be placed in a node; child only for internal nodes.
struct Entry {
    const std::uint8_t* key = nullptr;
    int len = 0;
    std::int32_t item = 0;
    std::int32_t child = 0;
};

class Node {
  public:
    Node(std::uint8_t* data, int block_size) : p_(data), size_(block_size) {}

    std::uint8_t* data() const { return p_; }
    int block_size() const { return size_; }
    std::int32_t low_path() const { return get32(p_); }
    std::int32_t left() const { return get32(p_ + 4); }
    std::int32_t right() const { return get32(p_ + 8); }
    int count() const { return get16(p_ + 12); }
    int key_start() const { return get16(p_ + 14); }
    void set_low_path(std::int32_t v) { put32(p_, v); }
    void set_left(std::int32_t v) { put32(p_ + 4, v); }
    void set_right(std::int32_t v) { put32(p_ + 8, v); }
    void set_count(int v) { put16(p_ + 12, v); }
    void set_key_start(int v) { put16(p_ + 14, v); }

    [[nodiscard]] bool leaf() const { return low_path() == kLeafMark; }
    int entry_size() const { return leaf() ? kLeafEntry : kInternalEntry; }
    std::uint8_t* slot(int i) const { return p_ + kNodeHeader + i * entry_size(); }
    int key_offset(int i) const { return get16(slot(i)); }
    int key_len(int i) const { return get16(slot(i) + 2); }
    const std::uint8_t* key(int i) const { return p_ + key_offset(i); }
    std::int32_t item(int i) const { return get32(slot(i) + 4); }
    std::int32_t child(int i) const { return get32(slot(i) + 8); }
    Entry entry(int i) const { return {key(i), key_len(i), item(i), leaf() ? 0 : child(i)}; }

    // Zeroes the block and makes an empty leaf or an internal node without entries.
    void init_leaf(std::int32_t left, std::int32_t right);
    void init_internal(std::int32_t low_path, std::int32_t left, std::int32_t right, int count);

    int used_bytes() const;
    int free_bytes() const { return size_ - used_bytes(); }
    // Bytes taken by entries a..b, shared keys counted once.
    int bytes_of(int a, int b) const;
    // True when the header, entry array and key area are consistent with each other, so
    // that every access and move stays inside the block.
    [[nodiscard]] bool well_formed() const;

  private:
    std::uint8_t* p_;
    int size_;
};

// Orders two pairs: key by the compare function, then item as signed.
int compare_pairs(CompareFn cmp, const Entry& a, const Entry& b);

// In-node search: position and result (0 exact pair, -1 before the entry at the position,
// 1 after every entry).
struct SearchResult {
    int pos;
    int result;
};
SearchResult search_node(const Node& n, CompareFn cmp, const Entry& e);

// Index of the neighbour at pos-1 or pos whose key equals e's key, or -1.
int shared_neighbour(const Node& n, CompareFn cmp, int pos, const Entry& e);
// Bytes an entry for e at pos would add.
int needed_bytes(const Node& n, CompareFn cmp, int pos, const Entry& e);
// Space check for an ordinary entry at pos (pos >= 0).
[[nodiscard]] bool entry_fits(const Node& n, CompareFn cmp, int pos, const Entry& e);
// Inserts an entry at pos >= 0; the caller has checked the space. e.key must not point
// into this node's buffer.
void insert_entry(Node& n, CompareFn cmp, int pos, const Entry& e);
// Removes entry i >= 0 with its key bytes unless they are shared.
void remove_entry(Node& n, int i);

}  // namespace tk::bt
