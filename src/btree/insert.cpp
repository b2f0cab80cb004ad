#include "btree/insert.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <vector>

#include "btree/node.h"
#include "host/files/raw_file.h"

namespace tk::bt {

namespace {

constexpr int kMaxDepth = 64;

// What a step of an insertion came to: failed, done, or done with the node split or its
// entries shifted to a sibling (the levels above have to follow).
enum : int { INS_FAILED = -1, INS_OK = 1, INS_SPLIT = 2, INS_SHIFTED = 4, INS_DONE_IN_SHIFT = 5 };

// Records the failure in the engine's status numbers; INS_FAILED.
int failed_step(CbError error, int context) {
    (void)fail(error, context);
    return INS_FAILED;
}

bool restructured(int code) {
    return code == INS_SPLIT || code == INS_SHIFTED || code == INS_DONE_IN_SHIFT;
}

// A pair copied out of a block, so that it survives the block being changed or released.
struct OwnedEntry {
    std::vector<std::uint8_t> key;
    std::int32_t item = 0;
    std::int32_t child = 0;
    Entry view() const { return {key.data(), static_cast<int>(key.size()), item, child}; }
};

class Inserter;

struct ParentPlace {
    bool referenced = false;
    int index = -1;
    int count = 0;
};

// A block pinned through the buffered-file layer. When it goes out of scope without being
// put or released explicitly (a failure on the way), it is put if it was changed, so that
// the change reaches the file like any other, and released otherwise.
class Pin {
  public:
    explicit Pin(Inserter& ins) : ins_(ins) {}
    ~Pin();
    Pin(const Pin&) = delete;
    Pin& operator=(const Pin&) = delete;
    Node node() const;
    std::uint8_t* data_ = nullptr;
    std::int32_t block_ = 0;
    bool changed_ = false;

  private:
    Inserter& ins_;
};

class Inserter {
  public:
    Inserter(TreeHandle& h) : tree_(*h.tree), cmp_(h.compare), size_(h.tree->control.block_size) {
        pinned_.clear();
    }

    int insert(const Entry& req, bool dups);

    int block_size() const { return size_; }
    int put(Pin& pin, int context);
    int release(Pin& pin, int context);

  private:
    bool fetch(Pin& pin, std::int32_t block, int context);
    void adopt(Pin& pin, std::uint8_t* data, std::int32_t block);
    int insert_into_node(const Entry& req, bool dups, std::int32_t block, std::int32_t parent);
    int descend(const Entry& req, bool dups, std::int32_t block, std::int32_t parent, int level);
    int locate(const Node& n, const Entry& req, int& pos);
    bool fits(const Node& n, int pos, const Entry& req);
    bool place(Node& n, int pos, const Entry& req);
    int overflow(Pin& x, const Entry& req, int pos, std::int32_t parent);
    int shift_right(Node& n, int pos, const Entry& req);
    int shift_left(Node& n, int pos, const Entry& req);
    bool fetch_sibling(Pin& pin, std::int32_t block, const Node& n, int context);
    int finish_shift(Pin& sibling, bool moved, int done, int context);
    int split(Pin& x, const Entry& req, int pos);
    bool new_right_sibling(Node& n, std::int32_t block, Pin& sibling);
    void move_last_entries(Node& n, Node& s, int from);
    int resync(std::int32_t block, int k, std::int32_t changed, std::int32_t parent);
    int insert_separator(std::int32_t child, std::int32_t target, std::int32_t parent);
    int grow();
    bool place_in_parent(std::int32_t parent, std::int32_t block, const Entry& req,
                         ParentPlace& out);
    int unlink_child(std::int32_t parent, std::int32_t child, int context);
    bool first_pair(std::int32_t block, OwnedEntry& out);
    bool right_of(std::int32_t block, std::int32_t& right);
    std::int32_t node_referencing(std::int32_t from, std::int32_t child);
    bool read_header(std::int32_t block, int context, std::int32_t& low_path, int& count);

    // Bounds for following links in a damaged file: levels, and nodes along one level.
    int depth_limit() const { return std::min<int>(tree_.control.depth, kMaxDepth); }
    // True while a walk along one level has taken fewer steps than the file has nodes.
    bool within_walk(int steps);
    int corrupt(int context) { return failed_step(ERR_CORRUPT, context); }

    TreeFile& tree_;
    CompareFn cmp_;
    int size_;
    int walk_limit_ = -1;
    // Kept from one insertion to the next (one runs at a time), so that an insertion
    // allocates nothing for them.
    static inline std::vector<std::int32_t> pinned_;  // blocks this insertion holds
};

bool Inserter::within_walk(int steps) {
    constexpr int kShortWalk = 64;  // the file's length is only asked for longer walks
    if (steps < kShortWalk) return true;
    if (walk_limit_ < 0) {
        long blocks = host::raw_length(tree_.file->handle) / size_;
        walk_limit_ = static_cast<int>(std::min<long>(blocks, tree_.control.last_block)) + 2;
    }
    return steps < walk_limit_;
}

Pin::~Pin() {
    if (!data_) return;
    if (changed_) {
        ins_.put(*this, 0);
    } else {
        ins_.release(*this, 0);
    }
}

Node Pin::node() const {
    return Node(data_, ins_.block_size());
}

void Inserter::adopt(Pin& pin, std::uint8_t* data, std::int32_t block) {
    pin.data_ = data;
    pin.block_ = block;
    pinned_.push_back(block);
}

// Gets a node. Blocks outside the file, blocks already pinned in this insertion (a cycle
// in a damaged file) and nodes whose layout is inconsistent are reported as corrupted.
bool Inserter::fetch(Pin& pin, std::int32_t block, int context) {
    if (block < 1 || block > tree_.control.last_block ||
        std::find(pinned_.begin(), pinned_.end(), block) != pinned_.end()) {
        corrupt(context);
        return false;
    }
    std::uint8_t* p = lbfget(tree_.file, block);
    if (!p) {
        failed_step(ERR_GET_BLOCK, context);
        return false;
    }
    adopt(pin, p, block);
    // A node is checked when it comes into the pool; the engine's own changes keep its
    // layout sound (debug builds verify that on every later fetch).
    if (lbf_checked(tree_.file, p)) {
        assert(pin.node().well_formed());
        return true;
    }
    if (!pin.node().well_formed()) {
        corrupt(context);
        return false;
    }
    lbf_mark_checked(tree_.file, p);
    return true;
}

namespace {
void forget(std::vector<std::int32_t>& pinned, std::int32_t block) {
    auto it = std::find(pinned.begin(), pinned.end(), block);
    if (it != pinned.end()) pinned.erase(it);
}
}  // namespace

int Inserter::put(Pin& pin, int context) {
    std::uint8_t* p = pin.data_;
    pin.data_ = nullptr;
    forget(pinned_, pin.block_);
    if (!lbfput(tree_.file, p, 0)) return context ? failed_step(ERR_PUT_BLOCK, context) : -1;
    return 1;
}

int Inserter::release(Pin& pin, int context) {
    std::uint8_t* p = pin.data_;
    pin.data_ = nullptr;
    forget(pinned_, pin.block_);
    if (!lbfrelease(tree_.file, p)) return context ? failed_step(ERR_RELEASE_BLOCK, context) : -1;
    return 1;
}

bool Inserter::read_header(std::int32_t block, int context, std::int32_t& low_path, int& count) {
    Pin pin(*this);
    if (!fetch(pin, block, context)) return false;
    low_path = pin.node().low_path();
    count = pin.node().count();
    return release(pin, context) > 0;
}

bool Inserter::right_of(std::int32_t block, std::int32_t& right) {
    Pin pin(*this);
    if (!fetch(pin, block, CTX_RIGHT_SIBLING)) return false;
    right = pin.node().right();
    return release(pin, CTX_RIGHT_SIBLING) > 0;
}

// The first pair of the leftmost leaf under a block (following low paths).
bool Inserter::first_pair(std::int32_t block, OwnedEntry& out) {
    for (int level = 0; level <= depth_limit(); ++level) {
        Pin pin(*this);
        if (!fetch(pin, block, CTX_LEFTMOST_LEAF)) return false;
        Node n = pin.node();
        if (!n.leaf()) {
            block = n.low_path();
            if (release(pin, CTX_LEFTMOST_LEAF) < 0) return false;
            continue;
        }
        if (n.count() < 1) break;
        out.key.assign(n.key(0), n.key(0) + n.key_len(0));
        out.item = n.item(0);
        return release(pin, CTX_LEFTMOST_LEAF) > 0;
    }
    corrupt(CTX_LEFTMOST_LEAF);
    return false;
}

// Search with the low-path rule for internal nodes: position -1 when the pair sorts
// before the first pair of the low-path subtree (or the node has no low path yet).
int Inserter::locate(const Node& n, const Entry& req, int& pos) {
    SearchResult s = search_node(n, cmp_, req);
    if (s.result == 0) return failed_step(ERR_DUP_PAIR, CTX_INSERT_NODE);
    pos = s.pos;
    if (!n.leaf() && pos == 0) {
        if (n.count() == -1) {
            pos = -1;
        } else {
            OwnedEntry low;
            if (!first_pair(n.low_path(), low)) return -1;
            int c = compare_pairs(cmp_, req, low.view());
            if (c == 0) return failed_step(ERR_DUP_PAIR, CTX_INSERT_NODE);
            if (c < 0) pos = -1;
        }
    }
    return 1;
}

bool Inserter::fits(const Node& n, int pos, const Entry& req) {
    if (pos >= 0) return entry_fits(n, cmp_, pos, req);
    if (n.count() == -1) return true;
    OwnedEntry low;
    return first_pair(n.low_path(), low) && entry_fits(n, cmp_, 0, low.view());
}

// Puts the entry at pos; at -1 its child takes the low-path place and the old low-path
// child gets an entry of its own.
bool Inserter::place(Node& n, int pos, const Entry& req) {
    if (pos >= 0) {
        insert_entry(n, cmp_, pos, req);
        return true;
    }
    if (n.count() == -1) {
        n.set_low_path(req.child);
        n.set_count(0);
        return true;
    }
    OwnedEntry low;
    if (!first_pair(n.low_path(), low)) return false;
    low.child = n.low_path();
    insert_entry(n, cmp_, 0, low.view());
    n.set_low_path(req.child);
    return true;
}

int Inserter::insert_into_node(const Entry& req, bool dups, std::int32_t block,
                               std::int32_t parent) {
    Pin x(*this);
    if (!fetch(x, block, CTX_INSERT_NODE)) return -1;
    Node n = x.node();
    int pos = 0;
    if (locate(n, req, pos) < 0) return -1;
    if (n.leaf() && !dups && shared_neighbour(n, cmp_, pos, req) >= 0) {
        return failed_step(ERR_DUP_KEY, CTX_INSERT_NODE);
    }
    int result = INS_OK;
    x.changed_ = true;
    if (fits(n, pos, req)) {
        if (!place(n, pos, req)) return -1;
    } else {
        result = overflow(x, req, pos, parent);
        if (result < 0) return -1;
    }
    if (put(x, CTX_INSERT_NODE) < 0) return -1;
    return result;
}

// Where a node stands among its parent's children: the entry that references it, or,
// for a node whose separator is missing (new, or removed after a shift), the entry it
// follows (-1: the low path).
bool Inserter::place_in_parent(std::int32_t parent, std::int32_t block, const Entry& req,
                               ParentPlace& out) {
    Pin p(*this);
    if (!fetch(p, parent, CTX_INSERT_NODE)) return false;
    Node n = p.node();
    if (n.leaf()) return corrupt(CTX_INSERT_NODE) > 0;
    out.count = n.count();
    out.referenced = true;
    out.index = -1;
    if (n.low_path() != block) {
        while (++out.index < out.count && n.child(out.index) != block) {
        }
    }
    if (out.index >= out.count) {
        out.referenced = false;
        SearchResult s = search_node(n, cmp_, req);
        out.index = s.result == 0 ? s.pos : s.pos - 1;
    }
    return release(p, CTX_INSERT_NODE) > 0;
}

// Removes the parent's separator for a child whose first pair changed; a child without
// one is left for re-synchronisation to find.
int Inserter::unlink_child(std::int32_t parent, std::int32_t child, int context) {
    Pin p(*this);
    if (!fetch(p, parent, context)) return -1;
    Node n = p.node();
    if (n.leaf()) return corrupt(context);
    for (int i = 0; i < n.count(); ++i) {
        if (n.child(i) == child) {
            remove_entry(n, i);
            return put(p, context);
        }
    }
    return release(p, context);
}

// A full node first moves entries into its neighbours under the same parent: to the right
// unless it is the parent's last child, to the left unless it is the low-path child.
int Inserter::overflow(Pin& x, const Entry& req, int pos, std::int32_t parent) {
    Node n = x.node();
    bool moved = false;
    if (parent != 0) {
        ParentPlace at;
        if (!place_in_parent(parent, x.block_, req, at)) return -1;
        if (at.index < at.count - 1 && n.right() != 0) {
            std::int32_t sibling = n.right();
            int r = shift_right(n, pos, req);
            if (r < 0) return -1;
            if (r >= INS_SHIFTED) {
                moved = true;
                if (unlink_child(parent, sibling, CTX_SHIFT_RIGHT) < 0) return -1;
                if (r == INS_DONE_IN_SHIFT) return r;
            }
        }
        if ((at.index >= 0 || !at.referenced) && n.left() != 0) {
            int r = shift_left(n, pos, req);
            if (r < 0) return -1;
            if (r >= INS_SHIFTED) {
                moved = true;
                if (at.referenced && unlink_child(parent, x.block_, CTX_SHIFT_LEFT) < 0) return -1;
                if (r == INS_DONE_IN_SHIFT) return r;
            }
        }
        if (moved && locate(n, req, pos) < 0) return -1;
    }
    if (fits(n, pos, req)) {
        if (!place(n, pos, req)) return -1;
        return moved ? INS_SHIFTED : INS_OK;
    }
    return split(x, req, pos);
}

// Gets a neighbour on the node's level for shifting: it must be a node of the same kind.
bool Inserter::fetch_sibling(Pin& pin, std::int32_t block, const Node& n, int context) {
    if (!fetch(pin, block, context)) return false;
    Node s = pin.node();
    if (s.leaf() != n.leaf() || (!s.leaf() && s.count() < 0)) return corrupt(context) > 0;
    return true;
}

// Gives the sibling back, changed or not; the shift's result code.
int Inserter::finish_shift(Pin& sibling, bool moved, int done, int context) {
    if (!moved && !done) return release(sibling, context) < 0 ? -1 : 0;
    if (put(sibling, context) < 0) return -1;
    return done ? done : INS_SHIFTED;
}

// Moves entries from the end of the node into its right sibling while they fit there,
// until the request fits; 0 nothing moved, 4 moved, 5 request inserted, -1 failure.
int Inserter::shift_right(Node& n, int pos, const Entry& req) {
    Pin sp(*this);
    if (!fetch_sibling(sp, n.right(), n, CTX_SHIFT_RIGHT)) return -1;
    Node s = sp.node();
    bool moved = false;
    int done = 0;
    int first = std::max(pos, 0);
    for (int i = n.count() - 1; i >= first && !done; --i) {
        Entry e = n.entry(i);
        if (!fits(s, s.leaf() ? 0 : -1, e)) break;
        if (!place(s, s.leaf() ? 0 : -1, e)) return -1;
        sp.changed_ = true;
        remove_entry(n, i);
        moved = true;
        if (fits(n, pos, req)) {
            if (!place(n, pos, req)) return -1;
            done = INS_DONE_IN_SHIFT;
        }
    }
    if (!done && pos == n.count() && fits(s, s.leaf() ? 0 : -1, req)) {
        if (!place(s, s.leaf() ? 0 : -1, req)) return -1;
        sp.changed_ = true;
        done = INS_DONE_IN_SHIFT;
    }
    return finish_shift(sp, moved, done, CTX_SHIFT_RIGHT);
}

// Moves entries from the front of the node (for an internal node, its low-path child) to
// the end of its left sibling; results as for shift_right.
int Inserter::shift_left(Node& n, int pos, const Entry& req) {
    Pin sp(*this);
    if (!fetch_sibling(sp, n.left(), n, CTX_SHIFT_LEFT)) return -1;
    Node s = sp.node();
    bool moved = false;
    int done = 0;
    int last = n.leaf() ? 0 : -1;
    while (pos > last && !done) {
        OwnedEntry front;
        if (n.leaf()) {
            Entry e = n.entry(0);
            front.key.assign(e.key, e.key + e.len);
            front.item = e.item;
        } else {
            if (n.count() < 0 || !first_pair(n.low_path(), front)) {
                return n.count() < 0 ? corrupt(CTX_SHIFT_LEFT) : -1;
            }
            front.child = n.low_path();
        }
        if (!entry_fits(s, cmp_, s.count(), front.view())) break;
        insert_entry(s, cmp_, s.count(), front.view());
        sp.changed_ = true;
        if (n.leaf()) {
            remove_entry(n, 0);
        } else if (n.count() == 0) {
            n.set_count(-1);
        } else {
            n.set_low_path(n.child(0));
            remove_entry(n, 0);
        }
        --pos;
        moved = true;
        if (fits(n, pos, req)) {
            if (!place(n, pos, req)) return -1;
            done = INS_DONE_IN_SHIFT;
        }
    }
    if (!done && pos == last && entry_fits(s, cmp_, s.count(), req)) {
        insert_entry(s, cmp_, s.count(), req);
        sp.changed_ = true;
        done = INS_DONE_IN_SHIFT;
    }
    return finish_shift(sp, moved, done, CTX_SHIFT_LEFT);
}

// Where a full node splits: entries from `first` on go to the new right sibling, and the
// request goes to the new node when `request_right`.
struct SplitPoint {
    int first;
    bool request_right;
};

// Bytes each half would hold (header included) for a split point. In a leaf the request
// shares the key of an equal neighbour on its side; in an internal node its key is always
// counted, so the figures never fall short.
struct SplitSizes {
    int left;
    int right;
};

SplitSizes split_sizes(const Node& n, CompareFn cmp, const Entry& req, int pos, SplitPoint sp,
                       int low_key_len) {
    int count = n.count();
    int s = sp.first;
    int req_bytes = n.entry_size() + (pos < 0 ? low_key_len : req.len);
    SplitSizes z{kNodeHeader + n.bytes_of(0, s - 1), kNodeHeader};
    if (n.leaf()) {
        auto same = [&](int i) { return cmp(req.key, req.len, n.key(i), n.key_len(i)) == 0; };
        // Entries pos-1 and pos lie beside the request; entries s.. go right.
        bool shared = sp.request_right ? (pos < count && same(pos)) || (s < pos && same(pos - 1))
                                       : (pos > 0 && same(pos - 1)) || (pos < s && same(pos));
        z.right += n.bytes_of(s, count - 1);
        (sp.request_right ? z.right : z.left) += shared ? kLeafEntry : req_bytes;
    } else if (sp.request_right && s == pos) {
        z.right += n.bytes_of(s, count - 1);  // the request becomes the low path
    } else {
        z.right += n.bytes_of(s + 1, count - 1);  // entry `first` becomes the low path
        (sp.request_right ? z.right : z.left) += req_bytes;
    }
    return z;
}

bool split_valid(const Node& n, int pos, SplitPoint sp) {
    int count = n.count();
    if (sp.first < 0 || sp.first > count) return false;
    if (sp.request_right ? (pos < 0 || sp.first > pos) : sp.first < pos) return false;
    if (n.leaf()) return sp.request_right ? sp.first > 0 : sp.first < count;
    return sp.request_right || sp.first < count;
}

// The split point rules for leaves: balance the byte counts of both halves, keeping the
// request on the side that starts out lighter.
SplitPoint leaf_split_rule(const Node& n, CompareFn cmp, const Entry& req, int p) {
    const int count = n.count();
    const int room = n.block_size() - kNodeHeader;
    auto same = [&](int i) { return cmp(req.key, req.len, n.key(i), n.key_len(i)) == 0; };
    auto shared = [&](int i, int j) {
        return n.key_offset(i) == n.key_offset(j) && n.key_len(i) == n.key_len(j);
    };
    int req_left = kLeafEntry + (p > 0 && same(p - 1) ? 0 : req.len);
    int left = n.bytes_of(0, p - 1);
    int right = n.bytes_of(p, count - 1);
    bool split_right = right < left || left + req_left >= room;
    int s = p;
    if (split_right) {
        right += kLeafEntry + (p < count && same(p) ? 0 : req.len);
        while (left > right && s > 1) {
            bool sh = s == p ? same(s - 1) : shared(s - 1, s);
            int m = kLeafEntry + (sh ? 0 : n.key_len(s - 1));
            if (right + m >= room || std::abs(left - m - right) >= std::abs(left - right)) break;
            right += m;
            s -= 1;
            left = n.bytes_of(0, s - 1);
        }
    } else {
        left += req_left;
        while (right > left && s < count) {
            bool sh = s == p ? same(s) : shared(s, s - 1);
            int m = kLeafEntry + (sh ? 0 : n.key_len(s));
            if (left + m >= room || std::abs(right - left - m) >= std::abs(right - left)) break;
            s += 1;
            left += m;
            right = n.bytes_of(s, count - 1);
        }
    }
    return {s, split_right};
}

// The split point for a node: the leaf rule when its halves fit, otherwise the most even
// split whose halves both fit.
bool choose_split(const Node& n, CompareFn cmp, const Entry& req, int pos, int low_key_len,
                  SplitPoint& out) {
    auto ok = [&](SplitPoint sp) {
        if (!split_valid(n, pos, sp)) return false;
        SplitSizes z = split_sizes(n, cmp, req, pos, sp, low_key_len);
        return z.left <= n.block_size() && z.right <= n.block_size();
    };
    if (n.leaf()) {
        out = leaf_split_rule(n, cmp, req, pos);
        if (ok(out)) return true;
    }
    int best = -1;
    for (int s = 0; s <= n.count(); ++s) {
        for (bool r : {false, true}) {
            SplitPoint sp{s, r};
            if (!ok(sp)) continue;
            SplitSizes z = split_sizes(n, cmp, req, pos, sp, low_key_len);
            int diff = std::abs(z.left - z.right);
            if (best < 0 || diff < best) {
                best = diff;
                out = sp;
            }
        }
    }
    return best >= 0;
}

int Inserter::split(Pin& x, const Entry& req, int pos) {
    Node n = x.node();
    int low_key_len = 0;
    if (pos < 0 && n.count() >= 0) {
        OwnedEntry low;
        if (!first_pair(n.low_path(), low)) return -1;
        low_key_len = static_cast<int>(low.key.size());
    }
    SplitPoint sp;
    if (!choose_split(n, cmp_, req, pos, low_key_len, sp)) {
        // Small blocks: the request fits beside neither neighbour, so the leaf is split at
        // the request first and the request then gets a node of its own.
        if (!n.leaf() || pos <= 0 || pos >= n.count()) return corrupt(CTX_INSERT_NODE);
        Pin tail(*this);
        if (!new_right_sibling(n, x.block_, tail)) return -1;
        Node t = tail.node();
        move_last_entries(n, t, pos);
        if (put(tail, CTX_MOVE_RIGHT) < 0) return -1;
        if (!choose_split(n, cmp_, req, pos, low_key_len, sp)) return corrupt(CTX_INSERT_NODE);
    }
    Pin sib(*this);
    if (!new_right_sibling(n, x.block_, sib)) return -1;
    Node s = sib.node();
    move_last_entries(n, s, sp.first);
    Node& target = sp.request_right ? s : n;
    int at = 0;
    if (locate(target, req, at) < 0) return -1;
    if (!fits(target, at, req)) return corrupt(CTX_INSERT_NODE);
    if (!place(target, at, req)) return -1;
    if (put(sib, CTX_MOVE_RIGHT) < 0) return -1;
    return INS_SPLIT;
}

bool Inserter::new_right_sibling(Node& n, std::int32_t block, Pin& sibling) {
    std::int32_t nb = 0;
    std::uint8_t* p = get_unused_or_new_block(tree_, nb);
    if (!p) return false;
    adopt(sibling, p, nb);
    sibling.changed_ = true;
    Node s = sibling.node();
    if (n.leaf()) {
        s.init_leaf(block, n.right());
    } else {
        s.init_internal(n.low_path(), block, n.right(), -1);
    }
    if (n.right() != 0) {
        Pin neighbour(*this);
        if (!fetch(neighbour, n.right(), CTX_FIX_LEFT)) return false;
        neighbour.node().set_left(nb);
        if (put(neighbour, CTX_FIX_LEFT) < 0) return false;
    } else if (n.leaf()) {
        tree_.control.last_leaf = nb;
    }
    n.set_right(nb);
    return true;
}

// Moves entries from..count-1 of a node into its new, empty right sibling. For internal
// nodes the first moved entry's child becomes the sibling's low path.
void Inserter::move_last_entries(Node& n, Node& s, int from) {
    int count = n.count();
    if (from >= count) return;
    int i = from;
    if (!n.leaf()) {
        s.set_low_path(n.child(i));
        s.set_count(0);
        ++i;
    }
    for (int at = 0; i < count; ++i, ++at)
        insert_entry(s, cmp_, at, n.entry(i));
    for (int j = count - 1; j >= from; --j)
        remove_entry(n, j);
}

// Walks right from `from` to the node that references `child` (as low path or entry).
std::int32_t Inserter::node_referencing(std::int32_t from, std::int32_t child) {
    std::int32_t block = from;
    for (int steps = 0; block != 0 && within_walk(steps); ++steps) {
        Pin pin(*this);
        if (!fetch(pin, block, CTX_RESYNC)) return from;
        Node n = pin.node();
        bool found = n.low_path() == child && n.count() >= 0;
        for (int i = 0; i < n.count() && !found; ++i)
            found = n.child(i) == child;
        if (found) return block;
        block = n.right();
    }
    return from;
}

int Inserter::insert_separator(std::int32_t child, std::int32_t target, std::int32_t parent) {
    OwnedEntry sep;
    if (!first_pair(child, sep)) return -1;
    sep.child = child;
    return insert_into_node(sep.view(), true, target, parent);
}

// Gives every child from the changed child's left neighbour onwards that the node does not
// reference yet a separator.
int Inserter::resync(std::int32_t block, int k, std::int32_t changed, std::int32_t parent) {
    std::vector<std::int32_t> children;  // low path first
    std::int32_t right_sibling = 0;
    {
        Pin x(*this);
        if (!fetch(x, block, CTX_RESYNC)) return -1;
        Node n = x.node();
        if (n.leaf() || k > n.count()) return corrupt(CTX_RESYNC);
        children.push_back(n.low_path());
        for (int i = 0; i < n.count(); ++i)
            children.push_back(n.child(i));
        right_sibling = n.right();
        if (release(x, CTX_RESYNC) < 0) return -1;
    }
    const int count = static_cast<int>(children.size()) - 1;
    auto child_at = [&](int i) { return children[static_cast<std::size_t>(i + 1)]; };
    // The walk starts at the right neighbour of the child left of the changed one: that is
    // the changed child itself, or for the low path its right neighbour.
    int s = std::max(k, 0);
    std::int32_t r = changed, end = 0;
    if (k < 0 && !right_of(changed, r)) return -1;
    if (s < count && child_at(s) == r) {
        if (!right_of(r, r)) return -1;
        ++s;
    }
    if (s < count) {
        end = child_at(s);
    } else if (right_sibling != 0) {
        int right_count;
        if (!read_header(right_sibling, CTX_RESYNC, end, right_count)) return -1;
    }
    int result = INS_OK;
    std::int32_t target = block;
    for (int steps = 0; r != end; ++steps) {
        if (r == 0 || !within_walk(steps)) return corrupt(CTX_RESYNC);
        int code = insert_separator(r, target, parent);
        if (code < 0) return -1;
        if (restructured(code)) {
            result = code;
            target = node_referencing(target, r);
        }
        if (!right_of(r, r)) return -1;
    }
    return result;
}

int Inserter::descend(const Entry& req, bool dups, std::int32_t block, std::int32_t parent,
                      int level) {
    if (level > depth_limit()) return corrupt(CTX_SUBTREE);
    std::int32_t child;
    int k;
    {
        Pin x(*this);
        if (!fetch(x, block, CTX_SUBTREE)) return -1;
        Node n = x.node();
        if (n.leaf()) return corrupt(CTX_SUBTREE);
        SearchResult s = search_node(n, cmp_, req);
        k = s.result == 0 ? s.pos : s.pos - 1;
        child = k < 0 ? n.low_path() : n.child(k);
        if (release(x, CTX_SUBTREE) < 0) return -1;
    }
    std::int32_t low;
    int count;
    if (!read_header(child, CTX_INSERT_NODE, low, count)) return -1;
    int r;
    if (low == kLeafMark) {
        r = insert_into_node(req, dups, child, block);
    } else if (low == 0) {
        r = corrupt(CTX_INSERT_NODE);
    } else {
        r = descend(req, dups, child, block, level + 1);
    }
    if (restructured(r)) r = resync(block, k, child, parent);
    return r;
}

// Makes new roots until the top level is a single node.
int Inserter::grow() {
    ControlRecord& c = tree_.control;
    for (;;) {
        if (c.depth >= kMaxDepth) return corrupt(CTX_NEW_ROOT);
        std::int32_t old_root = c.root;
        {
            Pin root(*this);
            std::int32_t nb = 0;
            std::uint8_t* p = get_unused_or_new_block(tree_, nb);
            if (!p) return failed_step(static_cast<CbError>(engine().status.error), CTX_NEW_ROOT);
            adopt(root, p, nb);
            root.node().init_internal(old_root, 0, 0, 0);
            if (put(root, CTX_NEW_ROOT) < 0) return -1;
            c.root = nb;
            c.depth = static_cast<std::int16_t>(c.depth + 1);
        }
        std::int32_t target = c.root;
        std::int32_t r = 0;
        if (!right_of(old_root, r)) return -1;
        for (int steps = 0; r != 0; ++steps) {
            if (!within_walk(steps)) return corrupt(CTX_NEW_ROOT);
            int code = insert_separator(r, target, 0);
            if (code < 0) return -1;
            if (code == INS_SPLIT) target = node_referencing(target, r);
            if (!right_of(r, r)) return -1;
        }
        std::int32_t root_right = 0;
        if (!right_of(c.root, root_right)) return -1;
        if (root_right == 0) return INS_OK;
    }
}

int Inserter::insert(const Entry& req, bool dups) {
    ControlRecord& c = tree_.control;
    int r;
    if (c.root == 0) {
        Pin leaf(*this);
        std::int32_t nb = 0;
        std::uint8_t* p = get_unused_or_new_block(tree_, nb);
        if (!p) return failed_step(static_cast<CbError>(engine().status.error), CTX_FIRST_NODE);
        adopt(leaf, p, nb);
        leaf.node().init_leaf(0, 0);
        if (put(leaf, CTX_FIRST_NODE) < 0) return -1;
        c.root = c.first_leaf = c.last_leaf = nb;
        c.depth = 1;
        r = insert_into_node(req, dups, nb, 0);
    } else {
        std::int32_t low;
        int count;
        if (!read_header(c.root, CTX_LOW_PATH, low, count)) return -1;
        if (low == kLeafMark) {
            r = insert_into_node(req, dups, c.root, 0);
        } else if (low == 0) {
            r = corrupt(CTX_INSERT_NODE);
        } else {
            r = descend(req, dups, c.root, 0, 1);
        }
    }
    if (restructured(r)) r = grow();
    return r < 0 ? INS_FAILED : INS_OK;
}

}  // namespace

CbResult insert_pair(TreeHandle& handle, const std::uint8_t* key, int key_len, std::int32_t item,
                     bool duplicates) {
    Inserter ins(handle);
    Entry req{key, key_len, item, 0};
    if (ins.insert(req, duplicates) != INS_FAILED) return {};
    // Every failing step has recorded its error number.
    const auto error = static_cast<CbError>(engine().status.error);
    return {error != ERR_NONE ? error : ERR_CORRUPT};
}

}  // namespace tk::bt
