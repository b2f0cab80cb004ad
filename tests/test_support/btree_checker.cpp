/*
 * Checks an index image by reading its control record and then walking the tree level by level
 * from the root. On each level the sibling links are followed from the first block and compared
 * with the children gathered from the level above. read_node decodes one block and checks its own
 * layout, while run checks what must hold between blocks. Findings pile up in out_.problems, so
 * one run can report several; damage that makes further reading pointless ends the walk early with
 * what was collected.
 */
#include "test_support/btree_checker.h"

#include <fstream>
#include <set>
#include <sstream>

namespace tk::test {

namespace {

// Puts the value together low byte first, so the host's byte order does not matter. Going through
// uint8_t keeps a byte such as 0xFF from being sign-extended over the higher ones.
std::int32_t rd32(const std::string& b, std::size_t off) {
    auto u = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[off + i]));
    };
    return static_cast<std::int32_t>(u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24));
}
// The result is signed: bytes FF FF read as -1, which lets read_node reject a negative count or
// length.
int rd16(const std::string& b, std::size_t off) {
    auto u = [&](std::size_t i) {
        return static_cast<unsigned>(static_cast<std::uint8_t>(b[off + i]));
    };
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(u(0) | (u(1) << 8)));
}

struct Slot {
    int offset, len;
    std::int32_t item, child;
};

struct NodeInfo {
    std::int32_t block;
    std::int32_t low, left, right;
    int count, key_start;
    std::vector<Slot> slots;
    std::vector<IndexPair> pairs;
};

class Checker {
  public:
    Checker(const std::string& bytes, CompareFn cmp) : b_(bytes), cmp_(cmp) {}

    IndexCheck run();

  private:
    void problem(const std::string& text) { out_.problems.push_back(text); }
    bool read_node(std::int32_t block, NodeInfo& n);
    int compare(const IndexPair& a, const IndexPair& b) const;
    bool leftmost_pair(std::int32_t block, IndexPair& out);

    // A reference, not a copy: the bytes must outlive the checker.
    const std::string& b_;
    CompareFn cmp_;
    int bs_ = 0;
    std::int32_t last_ = 0;
    int depth_ = 0;
    IndexCheck out_;
};

// Orders by key first and by item number on equal keys, so two entries are the same only if both
// match.
int Checker::compare(const IndexPair& a, const IndexPair& b) const {
    int c =
        cmp_(reinterpret_cast<const std::uint8_t*>(a.key.data()), static_cast<int>(a.key.size()),
             reinterpret_cast<const std::uint8_t*>(b.key.data()), static_cast<int>(b.key.size()));
    if (c != 0) return c < 0 ? -1 : 1;
    return a.item < b.item ? -1 : (a.item > b.item ? 1 : 0);
}

// False means the block cannot be decoded further; true may still come with new problems. `n` must
// be passed in empty, as slots and pairs are appended to it.
bool Checker::read_node(std::int32_t block, NodeInfo& n) {
    std::string where = "block " + std::to_string(block) + ": ";
    if (block < 1 || block > last_) {
        problem(where + "outside the file");
        return false;
    }
    std::size_t base = static_cast<std::size_t>(block) * static_cast<std::size_t>(bs_);
    n.block = block;
    n.low = rd32(b_, base);
    n.left = rd32(b_, base + 4);
    n.right = rd32(b_, base + 8);
    n.count = rd16(b_, base + 12);
    n.key_start = rd16(b_, base + 14);
    bool leaf = n.low == -1;
    int es = leaf ? 8 : 12;
    if (n.low == 0) problem(where + "low path 0");
    // The entry table must end before the keys begin: a leaf with 3 entries takes 16 + 3 * 8 = 40
    // bytes, so key_start must be at least 40. This also keeps the slot reads below inside the
    // block.
    if (n.count < 0 || 16 + n.count * es > n.key_start || n.key_start > bs_) {
        problem(where + "bad count or key area start");
        return false;
    }
    // The offset where the next new key must start. With key_start 100 and a first key of 5 bytes
    // it becomes 105; an entry that shares the previous key's bytes leaves it there.
    int expect = n.key_start;
    for (int i = 0; i < n.count; ++i) {
        std::size_t s = base + 16 + static_cast<std::size_t>(i * es);
        Slot slot{rd16(b_, s), rd16(b_, s + 2), rd32(b_, s + 4), leaf ? 0 : rd32(b_, s + 8)};
        if (slot.len < 0 || slot.offset < n.key_start || slot.offset + slot.len > bs_) {
            problem(where + "key of entry " + std::to_string(i) + " outside the key area");
            return false;
        }
        IndexPair pair{b_.substr(base + static_cast<std::size_t>(slot.offset),
                                 static_cast<std::size_t>(slot.len)),
                       slot.item};
        if (i > 0) {
            const Slot& prev = n.slots.back();
            bool equal_keys = cmp_(reinterpret_cast<const std::uint8_t*>(pair.key.data()), slot.len,
                                   reinterpret_cast<const std::uint8_t*>(n.pairs.back().key.data()),
                                   prev.len) == 0;
            if (equal_keys) {
                if (slot.offset != prev.offset || slot.len != prev.len) {
                    problem(where + "equal keys of entries " + std::to_string(i - 1) + " and " +
                            std::to_string(i) + " not shared");
                }
            } else if (slot.offset != expect) {
                problem(where + "key of entry " + std::to_string(i) + " not packed");
            }
            if (compare(n.pairs.back(), pair) >= 0) {
                problem(where + "entries " + std::to_string(i - 1) + " and " + std::to_string(i) +
                        " out of order");
            }
        } else if (slot.offset != n.key_start) {
            problem(where + "first key does not start the key area");
        }
        if (i == 0 || slot.offset != n.slots.back().offset || slot.len != n.slots.back().len) {
            expect = slot.offset + slot.len;
        }
        n.slots.push_back(slot);
        n.pairs.push_back(std::move(pair));
    }
    if (n.count > 0 && expect != bs_) problem(where + "key area does not end at the block end");
    for (int i = 16 + n.count * es; i < n.key_start; ++i) {
        if (b_[base + static_cast<std::size_t>(i)] != 0) {
            problem(where + "free space not zero");
            break;
        }
    }
    return true;
}

// Follows the low path down to a leaf and takes its first entry. The level count bounds the
// descent, so a low path that loops back ends in false rather than running forever.
bool Checker::leftmost_pair(std::int32_t block, IndexPair& out) {
    for (int level = 0; level <= depth_; ++level) {
        NodeInfo n;
        if (!read_node(block, n)) return false;
        if (n.low != -1) {
            block = n.low;
            continue;
        }
        if (n.count == 0) return false;
        out = n.pairs[0];
        return true;
    }
    return false;
}

IndexCheck Checker::run() {
    if (b_.size() < 26) {
        problem("file shorter than a control record");
        return out_;
    }
    std::uint16_t x = 0;
    // The 12 words before offset 24, XORed together, must equal the word stored there.
    for (std::size_t off = 0; off < 24; off += 2)
        x ^= static_cast<std::uint16_t>(rd16(b_, off));
    if (x != static_cast<std::uint16_t>(rd16(b_, 24))) problem("control record parity wrong");
    bs_ = rd16(b_, 0);
    std::int32_t root = rd32(b_, 2);
    last_ = rd32(b_, 6);
    std::int32_t first_leaf = rd32(b_, 10), last_leaf = rd32(b_, 14);
    depth_ = rd16(b_, 22);
    out_.depth = depth_;
    if (bs_ < 37) {
        problem("block size below 37");
        return out_;
    }
    // With blocks of 512 bytes and last block 3 the file must be 2048 bytes long. read_node relies
    // on this: a block number from 1 to last_ then lies wholly inside b_.
    if (last_ < 0 ||
        b_.size() != static_cast<std::size_t>(last_ + 1) * static_cast<std::size_t>(bs_)) {
        problem("file length is not last block + 1 blocks");
        return out_;
    }
    for (int i = 26; i < bs_; ++i) {
        if (b_[static_cast<std::size_t>(i)] != 0) {
            problem("block 0 not zero after the control record");
            break;
        }
    }
    if (root == 0) {
        if (depth_ != 0 || first_leaf != 0 || last_leaf != 0) problem("empty tree with levels");
        return out_;
    }
    std::set<std::int32_t> seen;
    std::vector<std::int32_t> expected_level{root};  // blocks the level above references
    for (int level = 1; level <= depth_; ++level) {
        bool leaf_level = level == depth_;
        std::vector<std::int32_t> next_level;
        std::int32_t prev = 0;
        std::int32_t block = expected_level.front();
        std::size_t index = 0;
        IndexPair last_pair;
        bool have_last = false;
        for (; block != 0; ++index) {
            std::string where =
                "level " + std::to_string(level) + " block " + std::to_string(block) + ": ";
            // The set spans all levels, so a sibling chain that loops or runs into a level already
            // walked stops here instead of going on endlessly.
            if (!seen.insert(block).second) {
                problem(where + "visited twice");
                return out_;
            }
            NodeInfo n;
            if (!read_node(block, n)) return out_;
            if ((n.low == -1) != leaf_level) problem(where + "wrong node kind for its level");
            if (n.left != prev) problem(where + "wrong left sibling");
            if (index >= expected_level.size() || expected_level[index] != block) {
                problem(where + "not referenced in order by the level above");
            }
            if (n.count == 0 && leaf_level) problem(where + "empty leaf");
            for (const IndexPair& p : n.pairs) {
                // last_pair carries over from node to node, so the order is checked across block
                // borders too.
                if (have_last && compare(last_pair, p) >= 0) problem(where + "level out of order");
                last_pair = p;
                have_last = true;
            }
            IndexNode summary{block, n.low, n.pairs, {}};
            for (const Slot& slot : n.slots)
                summary.children.push_back(slot.child);
            if (out_.levels.size() < static_cast<std::size_t>(level)) out_.levels.emplace_back();
            out_.levels.back().push_back(std::move(summary));
            if (leaf_level) {
                out_.pairs.insert(out_.pairs.end(), n.pairs.begin(), n.pairs.end());
            } else {
                // The low path leads to what sorts before the first entry, so it goes ahead of the
                // entries' children; a node with 2 entries references 3 blocks.
                next_level.push_back(n.low);
                for (std::size_t i = 0; i < n.slots.size(); ++i) {
                    next_level.push_back(n.slots[i].child);
                    IndexPair first;
                    if (!leftmost_pair(n.slots[i].child, first) || !(first == n.pairs[i])) {
                        problem(where + "separator " + std::to_string(i) +
                                " is not the first pair of its child");
                    }
                }
            }
            if (level == 1 && (n.left != 0 || n.right != 0)) problem(where + "root has siblings");
            if (leaf_level && prev == 0 && block != first_leaf) problem("first leaf wrong");
            if (leaf_level && n.right == 0 && block != last_leaf) problem("last leaf wrong");
            prev = block;
            block = n.right;
        }
        // Catches a chain that ends early, such as 2 linked blocks where the level above
        // references 3.
        if (index != expected_level.size()) {
            problem("level " + std::to_string(level) + ": references and siblings differ");
        }
        if (!leaf_level) {
            // A first reference of 0 skips the block loop and gathers nothing; going on would call
            // front() on an empty vector.
            if (next_level.empty()) return out_;
            expected_level = std::move(next_level);
        }
    }
    return out_;
}

}  // namespace

std::string IndexCheck::report() const {
    std::ostringstream s;
    for (const auto& p : problems)
        s << p << "\n";
    return s.str();
}

IndexCheck check_index_bytes(const std::string& bytes, CompareFn compare) {
    return Checker(bytes, compare).run();
}

// A file that cannot be opened yields no bytes and so comes back as a problem in the result, not
// as an exception.
IndexCheck check_index_file(const std::string& path, CompareFn compare) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return check_index_bytes(s.str(), compare);
}

}  // namespace tk::test
