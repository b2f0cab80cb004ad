#include "btree/node.h"

#include <cstring>

namespace tk {

int cb_default_compare(const std::uint8_t* a, int len_a, const std::uint8_t* b, int len_b) {
    if (len_a == 0) return len_b == 0 ? 0 : -1;
    if (len_b == 0) return 1;
    int n = len_a < len_b ? len_a : len_b;
    for (int i = 0; i < n; ++i) {
        int x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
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

int Node::bytes_of(int a, int b) const {
    if (a < 0) a = 0;
    if (b < a) return 0;
    return key_offset(b) - key_offset(a) + key_len(b) + (b - a + 1) * entry_size();
}

bool Node::well_formed() const {
    int n = count();
    int ks = key_start();
    if (n < (leaf() ? 0 : -1)) return false;
    int entries_end = kNodeHeader + (n > 0 ? n : 0) * entry_size();
    if (ks < entries_end || ks > size_) return false;
    if (n <= 0) return ks == size_;
    int expect = ks;
    for (int i = 0; i < n; ++i) {
        int off = key_offset(i), len = key_len(i);
        if (len < 0) return false;
        bool shared = i > 0 && off == key_offset(i - 1) && len == key_len(i - 1);
        if (!shared && off != expect) return false;
        expect = off + len;
        if (expect > size_) return false;
    }
    return expect == size_;
}

int compare_pairs(CompareFn cmp, const Entry& a, const Entry& b) {
    int c = cmp(a.key, a.len, b.key, b.len);
    if (c != 0) return c < 0 ? -1 : 1;
    return a.item < b.item ? -1 : (a.item > b.item ? 1 : 0);
}

SearchResult search_node(const Node& n, CompareFn cmp, const Entry& e) {
    int count = n.count();
    if (count < 1) return {0, 1};
    int lo = 0, hi = count - 1, mid = 0, c = 0;
    while (lo <= hi) {
        mid = (lo + hi) / 2;
        c = compare_pairs(cmp, e, n.entry(mid));
        if (c == 0) return {mid, 0};
        if (c < 0) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    int pos = mid + (c > 0 ? 1 : 0);
    if (pos < count) return {pos, compare_pairs(cmp, e, n.entry(pos))};
    return {pos, 1};
}

namespace {
bool same_key(CompareFn cmp, const Node& n, int i, const Entry& e) {
    return cmp(e.key, e.len, n.key(i), n.key_len(i)) == 0;
}
}  // namespace

int shared_neighbour(const Node& n, CompareFn cmp, int pos, const Entry& e) {
    if (pos < n.count() && same_key(cmp, n, pos, e)) return pos;
    if (pos > 0 && same_key(cmp, n, pos - 1, e)) return pos - 1;
    return -1;
}

int needed_bytes(const Node& n, CompareFn cmp, int pos, const Entry& e) {
    return n.entry_size() + (shared_neighbour(n, cmp, pos, e) >= 0 ? 0 : e.len);
}

bool entry_fits(const Node& n, CompareFn cmp, int pos, const Entry& e) {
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
        offset = n.key_offset(share);
        len = n.key_len(share);
    } else {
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
    if (!shares(i - 1) && !shares(i + 1) && len > 0) {
        int start = n.key_start();
        std::memmove(n.data() + start + len, n.data() + start,
                     static_cast<std::size_t>(off - start));
        std::memset(n.data() + start, 0, static_cast<std::size_t>(len));
        n.set_key_start(start + len);
        for (int j = 0; j < i; ++j)
            put16(n.slot(j), n.key_offset(j) + len);
    }
    std::memmove(n.slot(i), n.slot(i + 1), static_cast<std::size_t>((count - i - 1) * es));
    std::memset(n.slot(count - 1), 0, static_cast<std::size_t>(es));
    n.set_count(count - 1);
}

}  // namespace bt
}  // namespace tk
