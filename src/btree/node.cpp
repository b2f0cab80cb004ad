/*
 * Orders key/item pairs and edits the packed records of one node directly in its block buffer. A
 * search gives the position, the space check measures what an entry would add there, and insertion
 * then shifts key bytes and slots to make room; removal closes the gap again. Insertion checks
 * neither position nor space, so those steps must come first, with the compare function that
 * ordered the node.
 */
#include "btree/node.h"

#include <cstring>

namespace tk {

namespace {
// Byte values with the letters A-Z folded to a-z, and no other folding. Not host::to_upper:
// this fold fixes the order of the keys in every index the BBS reads, and folding to upper
// case would move keys holding [ \ ] ^ _ and ` to the other side of the letters.
struct FoldTable {
    std::uint8_t to[256];
    constexpr FoldTable() : to() {
        for (int i = 0; i < 256; ++i)
            to[i] = static_cast<std::uint8_t>(i >= 'A' && i <= 'Z' ? i + ('a' - 'A') : i);
    }
};
constexpr FoldTable kFold;
}  // namespace

// Folded bytes compare as unsigned values, and a key that is a prefix of the other sorts first:
// "Bob" against "bobby" matches for three bytes, then gives -1 on length. An empty key's pointer
// is not read.
int cb_default_compare(const std::uint8_t* a, int len_a, const std::uint8_t* b, int len_b) {
    if (len_a == 0) return len_b == 0 ? 0 : -1;
    if (len_b == 0) return 1;
    int n = len_a < len_b ? len_a : len_b;
    for (int i = 0; i < n; ++i) {
        int x = kFold.to[a[i]], y = kFold.to[b[i]];
        if (x != y) return x < y ? -1 : 1;
    }
    return len_a == len_b ? 0 : (len_a < len_b ? -1 : 1);
}

namespace bt {

void Node::init_leaf(std::int32_t left, std::int32_t right) {
    std::memset(p_, 0, static_cast<std::size_t>(size_));
    set_low_path(kLeafMark);
    set_left(left);
    set_right(right);
    // The start is read back as a signed 16-bit number, so a block size above 32767 would turn
    // negative.
    set_key_start(size_);
}

void Node::init_internal(std::int32_t low, std::int32_t left, std::int32_t right, int count) {
    std::memset(p_, 0, static_cast<std::size_t>(size_));
    set_low_path(low);
    set_left(left);
    set_right(right);
    set_count(count);
    set_key_start(size_);
}

int Node::used_bytes() const {
    int n = count() > 0 ? count() : 0;
    return kNodeHeader + n * entry_size() + (size_ - key_start());
}

// Offsets suffice because keys are packed in entry order: leaf keys at 1000 (10 bytes) and 1010 (6
// bytes) give 16 + 2 * 8 = 32. Entries sharing a copy have equal offsets, so it counts once.
int Node::bytes_of(int a, int b) const {
    if (a < 0) a = 0;
    if (b < a) return 0;
    return key_offset(b) - key_offset(a) + key_len(b) + (b - a + 1) * entry_size();
}

// The count and the bounds are checked before any slot is read, which keeps the loop inside the
// block even for damaged data. Key order is not examined.
bool Node::well_formed() const {
    const int n = count();
    const int ks = key_start();
    const bool is_leaf = leaf();
    if (n < (is_leaf ? 0 : -1)) return false;
    const int es = is_leaf ? kLeafEntry : kInternalEntry;
    int entries_end = kNodeHeader + (n > 0 ? n : 0) * es;
    if (ks < entries_end || ks > size_) return false;
    if (n <= 0) return ks == size_;
    // Keys lie packed in entry order from the key area start; an entry may share the key
    // of the entry before it.
    int expect = ks, prev_off = -0x10000, prev_len = -0x10000;  // no 16-bit field matches
    const std::uint8_t* s = p_ + kNodeHeader;
    for (int i = 0; i < n; ++i, s += es) {
        int off = get16(s), len = get16(s + 2);
        if (off == prev_off && len == prev_len) continue;
        if (len < 0 || off != expect) return false;
        expect = off + len;
        if (expect > size_) return false;
        prev_off = off;
        prev_len = len;
    }
    return expect == size_;
}

int compare_pairs(CompareFn cmp, const Entry& a, const Entry& b) {
    int c = cmp(a.key, a.len, b.key, b.len);
    if (c != 0) return c < 0 ? -1 : 1;
    return a.item < b.item ? -1 : (a.item > b.item ? 1 : 0);
}

namespace {
// Orders e against entry i of the node (slot address given), as compare_pairs does.
int compare_with(CompareFn cmp, const Entry& e, const std::uint8_t* node,
                 const std::uint8_t* slot) {
    int c = cmp(e.key, e.len, node + get16(slot), get16(slot + 2));
    if (c != 0) return c < 0 ? -1 : 1;
    std::int32_t item = get32(slot + 4);
    return e.item < item ? -1 : (e.item > item ? 1 : 0);
}
}  // namespace

SearchResult search_node(const Node& n, CompareFn cmp, const Entry& e) {
    int count = n.count();
    if (count < 1) return {0, 1};
    const std::uint8_t* entries = n.data() + kNodeHeader;
    const int es = n.entry_size();
    int lo = 0, hi = count - 1, mid = 0, c = 0;
    while (lo <= hi) {
        mid = (lo + hi) / 2;
        c = compare_with(cmp, e, n.data(), entries + mid * es);
        if (c == 0) return {mid, 0};
        if (c < 0) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    // The last probe is the insertion point if e sorts before it, otherwise the next slot is. With
    // items 10, 20, 30 under one key, 25 probes entries 1 and 2 and yields {2, -1}; 35 yields {3,
    // 1}.
    int pos = mid + (c > 0 ? 1 : 0);
    if (pos < count) return {pos, compare_with(cmp, e, n.data(), entries + pos * es)};
    return {pos, 1};
}

namespace {
bool same_key(CompareFn cmp, const Node& n, int i, const Entry& e) {
    return cmp(e.key, e.len, n.key(i), n.key_len(i)) == 0;
}
}  // namespace

// Equal keys stand side by side, so the two entries around pos are enough, provided pos is where e
// belongs.
int shared_neighbour(const Node& n, CompareFn cmp, int pos, const Entry& e) {
    if (pos < n.count() && same_key(cmp, n, pos, e)) return pos;
    if (pos > 0 && same_key(cmp, n, pos - 1, e)) return pos - 1;
    return -1;
}

int needed_bytes(const Node& n, CompareFn cmp, int pos, const Entry& e) {
    return n.entry_size() + (shared_neighbour(n, cmp, pos, e) >= 0 ? 0 : e.len);
}

bool entry_fits(const Node& n, CompareFn cmp, int pos, const Entry& e) {
    // These empty nodes are measured from the block size alone, without consulting the key start
    // or neighbouring slots.
    if (n.leaf() ? n.count() == 0 : n.count() == -1) {
        return kNodeHeader + n.entry_size() + e.len <= n.block_size();
    }
    return needed_bytes(n, cmp, pos, e) <= n.free_bytes();
}

void insert_entry(Node& n, CompareFn cmp, int pos, const Entry& e) {
    int count = n.count() > 0 ? n.count() : 0;
    int es = n.entry_size();
    int share = shared_neighbour(n, cmp, pos, e);
    int offset, len;
    if (share >= 0) {
        // The stored length is used, not e.len: keys that compare equal may differ in bytes, and
        // the existing spelling stays.
        offset = n.key_offset(share);
        len = n.key_len(share);
    } else {
        // Keys before pos slide down by len and later ones stay. In a 512-byte block with keys at
        // 500 (5 bytes) and 505 (7 bytes), a 4-byte key at position 1 moves the first to 496 and
        // lands at 501.
        int boundary = pos < count ? n.key_offset(pos) : n.block_size();
        int start = n.key_start();
        len = e.len;
        offset = boundary - len;
        std::memmove(n.data() + start - len, n.data() + start,
                     static_cast<std::size_t>(boundary - start));
        if (len > 0) std::memcpy(n.data() + offset, e.key, static_cast<std::size_t>(len));
        n.set_key_start(start - len);
        for (int i = 0; i < pos; ++i)
            put16(n.slot(i), n.key_offset(i) - len);
    }
    std::memmove(n.slot(pos + 1), n.slot(pos), static_cast<std::size_t>((count - pos) * es));
    std::uint8_t* s = n.slot(pos);
    put16(s, offset);
    put16(s + 2, len);
    put32(s + 4, e.item);
    if (!n.leaf()) put32(s + 8, e.child);
    n.set_count(count + 1);
}

void remove_entry(Node& n, int i) {
    int count = n.count();
    int es = n.entry_size();
    int off = n.key_offset(i), len = n.key_len(i);
    auto shares = [&](int j) {
        return j >= 0 && j < count && n.key_offset(j) == off && n.key_len(j) == len;
    };
    // Key bytes go only when neither neighbour uses them; the lower keys then slide up by len and
    // their slots must follow.
    if (!shares(i - 1) && !shares(i + 1) && len > 0) {
        int start = n.key_start();
        std::memmove(n.data() + start + len, n.data() + start,
                     static_cast<std::size_t>(off - start));
        std::memset(n.data() + start, 0, static_cast<std::size_t>(len));
        n.set_key_start(start + len);
        for (int j = 0; j < i; ++j)
            put16(n.slot(j), n.key_offset(j) + len);
    }
    // The child number goes with the slot, so a caller that still needs it must read it first.
    std::memmove(n.slot(i), n.slot(i + 1), static_cast<std::size_t>((count - i - 1) * es));
    std::memset(n.slot(count - 1), 0, static_cast<std::size_t>(es));
    n.set_count(count - 1);
}

}  // namespace bt
}  // namespace tk
