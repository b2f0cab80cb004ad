/*
 * Walks an index file's tree breadth-first from the root and gathers findings as it goes, so one
 * damaged block does not hide the state of the others. The control record is decoded first,
 * because its block size, root and depth steer all later steps. Each level is a left-to-right list
 * of block references; reading its nodes builds the list for the level below, while leaf pairs go
 * to the result. Blocks the tree reaches are remembered, and the chain of unused blocks is
 * followed last so that it can be held against them.
 */
#include "btree/tree_check.h"

#include <unordered_set>
#include <vector>

#include "btree/control_record.h"
#include "btree/node.h"

namespace tk::bt {

namespace {

// No index of this system comes near this depth; a walk that goes deeper follows damage.
constexpr int kMaxLevels = 32;

// Keys are data from the file: shown with every byte outside printable ASCII as '?'.
std::string shown(std::string_view key) {
    std::string s(key);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    return "\"" + s + "\"";
}

std::string pair_text(const TreePair& p) {
    return shown(p.key) + " (item " + std::to_string(p.item) + ")";
}

// A block referenced from the level above, with the pair its subtree must start with when
// the reference is a separator (the low path inherits its parent's).
struct Ref {
    std::int32_t block = 0;
    std::int32_t from = 0;  // the referencing block (0: the control record)
    // False for the root and for the blocks reached from it by low paths alone: no separator says
    // where those subtrees start.
    bool has_first = false;
    TreePair first;
};

class Walker {
  public:
    Walker(std::string_view bytes, CompareFn cmp) : b_(bytes), cmp_(cmp) {}
    TreeCheck run();

  private:
    // The offset is the block number times the block size: block 3 of 512-byte blocks gives 1536.
    // While the block size is still 0 the offset comes out as 0, the control record's place, and a
    // negative block number gives -1.
    void find(const char* kind, std::int32_t block, std::string details) {
        const long offset =
            block >= 0 ? static_cast<long>(block) * static_cast<long>(bs_ > 0 ? bs_ : 0) : -1;
        out_.findings.push_back({kind, block, offset, std::move(details)});
    }
    int compare(const TreePair& a, const TreePair& b) const {
        const int c = cmp_(
            reinterpret_cast<const std::uint8_t*>(a.key.data()), static_cast<int>(a.key.size()),
            reinterpret_cast<const std::uint8_t*>(b.key.data()), static_cast<int>(b.key.size()));
        // The compare function may return any magnitude, so only its sign is kept. Equal keys fall
        // back to the signed item, compared rather than subtracted because a difference of two
        // int32 values can overflow.
        if (c != 0) return c < 0 ? -1 : 1;
        return a.item < b.item ? -1 : (a.item > b.item ? 1 : 0);
    }
    // Block 0 holds the control record and is never a node. A block must lie within both the
    // control record's count and the whole blocks present, since either one may be wrong; callers
    // rely on this before they read at a block's offset.
    bool in_file(std::int32_t block) const {
        return block >= 1 && block <= last_ && static_cast<long>(block) < blocks_in_file_;
    }
    void walk_levels(const ControlRecord& c);
    void walk_unused(std::int32_t head);

    std::string_view b_;
    CompareFn cmp_;
    TreeCheck out_;
    int bs_ = 0;
    std::int32_t last_ = 0;
    int depth_ = 0;
    long blocks_in_file_ = 0;
    // Tree blocks reached so far. It stops the walk from entering a block twice, and walk_unused
    // later reads it to recognise nodes of the tree.
    std::unordered_set<std::int32_t> seen_;
    // A copy of the node being read, because Node wants a writable pointer and the input is a
    // read-only view. It is overwritten for each block, so keys that must outlive the node are
    // copied into a TreePair.
    std::vector<std::uint8_t> buf_;
};

TreeCheck Walker::run() {
    if (b_.size() < static_cast<std::size_t>(kControlSize)) {
        find("index-control-short", 0,
             "filesbbs.ndx holds " + std::to_string(b_.size()) +
                 " bytes, fewer than its control record takes");
        return out_;
    }
    const auto* head = reinterpret_cast<const std::uint8_t*>(b_.data());
    const ControlRecord c = decode_control(head);
    if (control_parity(head) != c.parity)
        find("index-control-parity", 0, "the control record's parity word does not match it");
    bs_ = c.block_size;
    out_.block_size = bs_;
    // The size is a divisor and the block stride below, so a value this small ends the check with
    // usable still false. out_.block_size keeps the number that was read.
    if (bs_ < 37) {
        find("index-block-size", 0,
             "the control record gives a block size of " + std::to_string(bs_) +
                 ", below the least of 37");
        bs_ = 0;
        return out_;
    }
    // Reported without stopping: buf_ is sized from the block size, so this walk is not bound to
    // 512 bytes.
    if (bs_ > 512)
        find("index-block-size", 0,
             "the control record gives a block size of " + std::to_string(bs_) +
                 ", larger than the engine's 512-byte buffers");
    last_ = c.last_block;
    depth_ = c.depth;
    // The division drops a partial block at the end: 1300 bytes in blocks of 512 count as 2, which
    // leaves block 1 as the last one in_file accepts.
    blocks_in_file_ = static_cast<long>(b_.size() / static_cast<std::size_t>(bs_));
    if (last_ < 0 || static_cast<long>(last_) + 1 > blocks_in_file_)
        find("index-control-length", 0,
             "the control record counts " + std::to_string(static_cast<long>(last_) + 1) +
                 " blocks, the file holds " + std::to_string(blocks_in_file_));
    out_.usable = true;
    buf_.assign(static_cast<std::size_t>(bs_), 0);
    // The order matters: walk_unused tests its blocks against seen_, which walk_levels fills.
    walk_levels(c);
    walk_unused(c.unused_head);
    return out_;
}

void Walker::walk_levels(const ControlRecord& c) {
    if (c.root == 0) {
        if (c.depth != 0 || c.first_leaf != 0 || c.last_leaf != 0)
            find("index-depth", 0, "the tree has no root but the control record gives it levels");
        return;
    }
    // An impossible depth does not end the walk, which finds the real number of levels by itself.
    // The comparison after the loop skips such a depth, so it is not reported twice.
    if (depth_ < 1 || depth_ > kMaxLevels)
        find("index-depth", 0, "the control record gives a depth of " + std::to_string(depth_));
    std::vector<Ref> level{Ref{c.root, 0, false, {}}};
    std::int32_t first_leaf = 0, last_leaf = 0;
    int lvl = 1;
    // Ends when a level yields no references or the cap is reached. lvl is then one past the last
    // level walked: a root with leaves below it leaves lvl at 3, meaning 2 levels.
    for (; !level.empty() && lvl <= kMaxLevels; ++lvl) {
        std::vector<Ref> next;
        // The previous pair carries over from node to node, so order is checked across block
        // borders too. It starts afresh on each level because separators repeat pairs found
        // further down.
        bool have_prev = false;
        TreePair prev;
        for (std::size_t i = 0; i < level.size(); ++i) {
            const Ref& ref = level[i];
            const std::int32_t block = ref.block;
            const std::string where =
                "block " + std::to_string(block) + " (level " + std::to_string(lvl) +
                (ref.from == 0 ? ", the root)" : ", from block " + std::to_string(ref.from) + ")");
            if (!in_file(block)) {
                find("index-block-outside", block, where + " lies outside the file");
                continue;
            }
            // A second visit would duplicate pairs and could follow a cycle, so the block is
            // reported and its subtree is not entered again.
            if (!seen_.insert(block).second) {
                find("index-block-twice", block, where + " is reached a second time");
                continue;
            }
            const std::size_t base =
                static_cast<std::size_t>(block) * static_cast<std::size_t>(bs_);
            buf_.assign(
                b_.begin() + static_cast<std::ptrdiff_t>(base),
                b_.begin() + static_cast<std::ptrdiff_t>(base + static_cast<std::size_t>(bs_)));
            Node n(buf_.data(), bs_);
            // Node's accessors do not check bounds, so no key or child may be read before this
            // test passes.
            if (!n.well_formed()) {
                find("index-node-layout", block,
                     where + ": its entry count and keys do not fit the block");
                continue;
            }
            const bool leaf = n.leaf();
            if (leaf != (lvl == depth_))
                find("index-node-kind", block,
                     where + (leaf ? " is a leaf above the leaf level"
                                   : " is an internal node on the leaf level or below"));
            // Neighbours come from the level's reference list, including blocks that could not be
            // read. In a level of 4, 7, 9, block 7 must link to 4 and 9, and block 9 to 7 and 0.
            const std::int32_t want_left = i > 0 ? level[i - 1].block : 0;
            const std::int32_t want_right = i + 1 < level.size() ? level[i + 1].block : 0;
            if (n.left() != want_left || n.right() != want_right)
                find("index-sibling-link", block,
                     where + " links to blocks " + std::to_string(n.left()) + " and " +
                         std::to_string(n.right()) + " where its level has " +
                         std::to_string(want_left) + " and " + std::to_string(want_right));
            if (leaf && n.count() == 0)
                find("index-child-count", block, where + " is an empty leaf");
            // Leaving here also protects the insert below, where a count of -1 would place the
            // position past the end of next. A count of 0 with a low path is accepted: the node
            // then has one child.
            if (!leaf && (n.count() < 0 || n.low_path() == 0)) {
                find("index-child-count", block, where + " is an internal node without a low path");
                continue;
            }
            // One misplaced pair can put many later ones out of order, so each node reports this
            // at most once.
            bool reported_order = false;
            for (int e = 0; e < n.count(); ++e) {
                TreePair p{std::string(reinterpret_cast<const char*>(n.key(e)),
                                       static_cast<std::size_t>(n.key_len(e))),
                           n.item(e), block};
                if (have_prev && compare(prev, p) >= 0 && !reported_order) {
                    find("index-key-order", block,
                         where + ": " + pair_text(p) + " does not sort after " + pair_text(prev));
                    reported_order = true;
                }
                // A separator must equal the first pair of the leftmost leaf beneath it. If it
                // points to an internal node, the expectation travels down the low paths until a
                // leaf is reached, so internal nodes are not compared here.
                if (e == 0 && leaf && ref.has_first && compare(p, ref.first) != 0)
                    find("index-separator", block,
                         where + " starts with " + pair_text(p) + ", its separator says " +
                             pair_text(ref.first));
                if (!leaf) next.push_back(Ref{n.child(e), block, true, p});
                // Copied before the move below, which empties p.
                prev = p;
                have_prev = true;
                if (leaf) out_.pairs.push_back(std::move(p));
            }
            if (!leaf) {
                // The low path comes first on the level below.
                next.insert(next.end() - n.count(),
                            Ref{n.low_path(), block, ref.has_first, ref.first});
            } else {
                // 0 can mean "no leaf yet" because in_file has already refused block 0.
                if (first_leaf == 0) first_leaf = block;
                last_leaf = block;
            }
        }
        level = std::move(next);
    }
    if (!level.empty())
        find("index-depth", 0,
             "the tree goes deeper than " + std::to_string(kMaxLevels) + " levels");
    else if (lvl - 1 != depth_ && depth_ >= 1 && depth_ <= kMaxLevels)
        find("index-depth", 0,
             "the control record gives a depth of " + std::to_string(depth_) + ", the tree has " +
                 std::to_string(lvl - 1) + " levels");
    if (c.first_leaf != first_leaf || c.last_leaf != last_leaf)
        find("index-leaf-links", 0,
             "the control record names leaves " + std::to_string(c.first_leaf) + " and " +
                 std::to_string(c.last_leaf) + " as first and last, the tree has " +
                 std::to_string(first_leaf) + " and " + std::to_string(last_leaf));
}

void Walker::walk_unused(std::int32_t head) {
    // Kept apart from seen_ so that the finding can tell a chain that loops from one that runs
    // into the tree. It also guarantees an end, as no block is followed twice.
    std::unordered_set<std::int32_t> chain;
    for (std::int32_t block = head; block != 0;) {
        if (!in_file(block)) {
            find("index-unused-chain", block,
                 "the chain of unused blocks leads to block " + std::to_string(block) +
                     ", outside the file");
            return;
        }
        if (seen_.count(block) != 0 || !chain.insert(block).second) {
            find("index-unused-chain", block,
                 "the chain of unused blocks leads to block " + std::to_string(block) +
                     (seen_.count(block) ? ", a node of the tree" : " a second time"));
            return;
        }
        const auto* p = reinterpret_cast<const std::uint8_t*>(b_.data()) +
                        static_cast<std::size_t>(block) * static_cast<std::size_t>(bs_);
        // An unused block holds the number of the next one at offset 4, and 0 ends the chain.
        // in_file has made sure the whole block is present, so the four bytes can be read straight
        // from the input.
        block = get32(p + 4);
    }
}

}  // namespace

TreeCheck check_tree(std::string_view bytes, CompareFn compare) {
    return Walker(bytes, compare).run();
}

}  // namespace tk::bt
