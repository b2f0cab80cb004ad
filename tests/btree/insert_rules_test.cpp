// Insertion rules: first node, duplicates, key order, shifting, splitting and root growth.
#include <cstdio>

#include "btree/btree_fixture.h"
#include "btree/little_endian.h"
#include "host/write_fault.h"

namespace tk::test {
namespace {

// Pins down how an insertion changes the tree: the key order, duplicate rules, shifting between
// sibling leaves, splitting and the making of a new root. Tests use mostly 64-byte blocks, so a
// few short keys are enough to fill a leaf. The fixture creates the index, and its check method
// flushes the tree and has the checker read the file. Tests then compare the reported nodes, and
// raw fields of the control record, with the layout the rules predict.
int compare_text(const std::string& a, const std::string& b) {
    return cb_default_compare(
        reinterpret_cast<const std::uint8_t*>(a.data()), static_cast<int>(a.size()),
        reinterpret_cast<const std::uint8_t*>(b.data()), static_cast<int>(b.size()));
}

TEST(DefaultCompare, FoldsOnlyAsciiLettersAndSortsPrefixesFirst) {
    struct Case {
        std::string a, b;
        int want;
    };
    // Folding goes to lower case: Z becomes z (0x7A) and sorts after [ (0x5B), which itself sorts
    // before a (0x61). Bytes compare as unsigned, so 0x80 follows 0x7F, and 0xC4 and 0xE4 stay
    // distinct because they are not ASCII letters. In abd against abcd the third byte decides
    // before the length does.
    for (const Case& c : std::vector<Case>{{"", "", 0},
                                           {"", "a", -1},
                                           {"a", "", 1},
                                           {"FILE.ZIP", "file.zip", 0},
                                           {"abc", "abcd", -1},
                                           {"abd", "abcd", 1},
                                           {"[", "a", -1},  // [ lies between Z and a
                                           {"Z", "[", 1},   // folded to z
                                           {"\x80", "\x7f", 1},
                                           {"\xc4", "\xe4", -1}}) {
        EXPECT_EQ(compare_text(c.a, c.b), c.want) << c.a << " vs " << c.b;
    }
}

class InsertRules : public BtreeTest {
  protected:
    TreeHandle* create(int block_size, int buffers = 5) {
        // Makes a new pool, so a test that calls create again has to call cbexit first. Buffers
        // are 512 bytes even when the blocks are smaller.
        EXPECT_TRUE(cbinit(static_cast<std::int16_t>(buffers), 512).ok());
        file_ = path("t.ndx");
        TreeHandle* h = cbcreate(file_.c_str(), nullptr, static_cast<std::int16_t>(block_size));
        EXPECT_NE(h, nullptr) << report();
        return h;
    }
    IndexCheck check(TreeHandle* h) {
        // Changes may still sit in the pool, so they are written out before the file is inspected.
        // The handle stays open for more insertions.
        EXPECT_TRUE(cbflush(h).ok()) << report();
        IndexCheck c = check_index_file(file_, cb_default_compare);
        EXPECT_TRUE(c.ok()) << c.report();
        return c;
    }
    std::int32_t control_field(int offset) {
        // Reads the file, so the value is as of the last flush; call check first. Offset 2 is the
        // root, 6 a block count that grows when blocks are added, 10 the first leaf and 14 the
        // last leaf.
        std::string b = file_bytes(file_);
        return bt::get32(reinterpret_cast<const std::uint8_t*>(b.data()) + offset);
    }
    static char* name(char* buf, int n) {
        // Zero padding makes text order equal number order, as in k00900 before k01000, and lets
        // the tests turn a key back into its number.
        std::snprintf(buf, 16, "k%05d", n);
        return buf;
    }
    std::string file_;
};

TEST_F(InsertRules, FirstInsertionMakesOneLeafThatIsRootAndBothEnds) {
    TreeHandle* h = create(512);
    ASSERT_TRUE(insert(h, "first", 7).ok());
    IndexCheck c = check(h);
    ASSERT_EQ(c.levels.size(), 1u);
    EXPECT_EQ(c.depth, 1);
    std::int32_t root = control_field(2);
    // Block 0 is the control record, so the first node becomes block 1.
    EXPECT_EQ(root, 1);
    EXPECT_EQ(control_field(10), root);
    EXPECT_EQ(control_field(14), root);
    EXPECT_EQ(c.pairs, (std::vector<IndexPair>{{"first", 7}}));
}

TEST_F(InsertRules, DuplicateKeysShareTheirBytesAndIdenticalPairsAreRefused) {
    TreeHandle* h = create(512);
    ASSERT_TRUE(insert(h, "abc", 1).ok());
    ASSERT_TRUE(insert(h, "ABC", 2).ok()) << "equal under the order, duplicates allowed";
    ASSERT_TRUE(insert(h, "abd", 1).ok());
    EXPECT_EQ(insert(h, "Abc", 3, false).error, ERR_DUP_KEY);
    EXPECT_EQ(report(),
              "context: inserting key into node, function: cbinsert\nduplicate key not allowed\n");
    // Allowing duplicates covers equal keys with different items, never the same key and item
    // twice.
    EXPECT_EQ(insert(h, "abc", 1, true).error, ERR_DUP_PAIR);
    EXPECT_EQ(report(),
              "context: inserting key into node, function: cbinsert\nduplicate key/item pair\n");
    EXPECT_FALSE(insert(h, "abc", 1, false).ok());
    EXPECT_EQ(cb_status().error, 18);
    IndexCheck c = check(h);
    // The second pair was inserted as ABC but reads back as abc: it uses the bytes already stored
    // for the first.
    EXPECT_EQ(c.pairs, (std::vector<IndexPair>{{"abc", 1}, {"abc", 2}, {"abd", 1}}));
    std::string b = file_bytes(file_);
    // The leaf is block 1, at byte 512, and its word at offset 14 says where the key bytes start.
    // abc and abd take 3 bytes each at the end of the block, hence 512 - 6 = 506.
    EXPECT_EQ(bt::get16(reinterpret_cast<const std::uint8_t*>(b.data()) + 512 + 14), 512 - 6)
        << "two copies of key bytes for three entries";
}

TEST_F(InsertRules, FullLeafShiftsIntoItsRightSiblingInsteadOfSplitting) {
    TreeHandle* h = create(64);  // four 4-byte keys per leaf
    // A leaf has a 16-byte header and 8 bytes per entry besides the key. Four 3-byte keys use 16 +
    // 4 * 11 = 60 bytes; a fifth would need 71, so k50 splits the leaf into k10, k20 and k30, k40,
    // k50.
    for (const char* k : {"k10", "k20", "k30", "k40", "k50"})
        ASSERT_TRUE(insert(h, k, 0).ok());
    IndexCheck c = check(h);
    ASSERT_EQ(c.depth, 2);
    ASSERT_EQ(c.levels[1].size(), 2u);
    ASSERT_EQ(c.levels[1][0].pairs.size(), 2u);
    std::int32_t blocks = control_field(6);
    // k11 and k12 fill the left leaf beside k10 and k20. k13 then finds it full, and k20 moves
    // right, where three entries leave room for a fourth.
    for (const char* k : {"k11", "k12", "k13"})
        ASSERT_TRUE(insert(h, k, 0).ok());
    c = check(h);
    EXPECT_EQ(control_field(6), blocks) << "no block was added";
    ASSERT_EQ(c.levels[1].size(), 2u);
    EXPECT_EQ(c.levels[1][0].pairs.size(), 4u);
    EXPECT_EQ(c.levels[1][1].pairs.front(), (IndexPair{"k20", 0}));
    EXPECT_EQ(c.levels[0][0].pairs, (std::vector<IndexPair>{{"k20", 0}})) << "separator follows";
}

TEST_F(InsertRules, RootLeafSplitsAndANewRootIsMade) {
    TreeHandle* h = create(64);
    for (const char* k : {"k10", "k20", "k30", "k40"})
        ASSERT_TRUE(insert(h, k, 0).ok());
    EXPECT_EQ(check(h).depth, 1);
    ASSERT_TRUE(insert(h, "k50", 0).ok());
    IndexCheck c = check(h);
    ASSERT_EQ(c.depth, 2);
    const IndexNode& root = c.levels[0][0];
    EXPECT_EQ(root.block, control_field(2));
    // The old root keeps its block number and becomes the left half; the right half gets a new
    // block.
    EXPECT_EQ(root.low_path, 1) << "the old root is the low path";
    ASSERT_EQ(root.children.size(), 1u);
    // The separator is a copy of the first pair of the right leaf, item included.
    EXPECT_EQ(root.pairs[0], c.levels[1][1].pairs[0]);
    EXPECT_EQ(control_field(10), 1);
    EXPECT_EQ(control_field(14), c.levels[1][1].block);
}

// A root leaf that overflows splits where the byte counts of its halves are most even,
// a key shared by equal neighbours counted once on the side it ends up.
TEST_F(InsertRules, LeafSplitPointBalancesTheBytesOfBothHalves) {
    struct Case {
        const char* what;
        std::vector<std::string> keys;  // the last one overflows the leaf
        std::size_t left, right;
    };
    const std::string dup(20, 'd');
    // Five equal entries cannot split evenly, and the half that receives the new key ends up with
    // three. With the shared key, three entries take 16 + 20 + 24 = 60 bytes and the fourth
    // overflows. Split two and two, each half stores its own copy of the key, 36 bytes of entries
    // and key on either side; one and three would give 28 and 44.
    for (const Case& c : std::vector<Case>{
             {"appended", {"k10", "k20", "k30", "k40", "k50"}, 2, 3},
             {"in front", {"k20", "k30", "k40", "k50", "k10"}, 3, 2},
             {"shared key", {dup, dup, dup, dup}, 2, 2},
         }) {
        TreeHandle* h = create(64);
        for (std::size_t i = 0; i < c.keys.size(); ++i)
            ASSERT_TRUE(insert(h, c.keys[i], static_cast<std::int32_t>(i)).ok()) << c.what;
        IndexCheck chk = check(h);
        ASSERT_EQ(chk.depth, 2) << c.what;
        ASSERT_EQ(chk.levels[1].size(), 2u) << c.what;
        EXPECT_EQ(chk.levels[1][0].pairs.size(), c.left) << c.what;
        EXPECT_EQ(chk.levels[1][1].pairs.size(), c.right) << c.what;
        // Both calls are needed before the next case can create the same path again with a new
        // pool.
        ASSERT_TRUE(cbclose(h).ok());
        ASSERT_TRUE(cbexit().ok());
    }
}

// An insertion that fails halfway is not undone: the nodes it changed stay changed and
// reach the file with the next flush, so no pair is left in two leaves.
TEST_F(InsertRules, NodesChangedBeforeAFailureReachTheFile) {
    TreeHandle* h = create(64, 8);
    for (const char* k : {"k10", "k20", "k30", "k40", "k50", "k11", "k12"})
        ASSERT_TRUE(insert(h, k, 0).ok());
    // The flush in check empties the backlog of changed blocks before writes are made to fail.
    IndexCheck c = check(h);
    ASSERT_EQ(c.levels[1].size(), 2u);
    ASSERT_EQ(c.levels[1][0].pairs.size(), 4u) << "the low-path leaf is full";
    std::int32_t low = c.levels[1][0].block;
    {
        // k20 moves into the right neighbour, which has no room left for the long key; the
        // leaf must split, and the new block cannot be written.
        host::WriteFailureScope full(0);
        // The key takes 12 + 8 = 20 bytes. After k20 leaves, the low leaf uses 49 bytes, so it
        // would need 69 of 64, while the neighbour is at 60 with k20 added.
        EXPECT_FALSE(insert(h, "k15-long-key", 0).ok());
    }
    EXPECT_EQ(report(),
              "context: getting unused or new empty block, function: cbinsert\n"
              "error putting disk block\n");
    // Done after the failure scope has ended, so writes work again and the changed nodes can be
    // stored.
    ASSERT_TRUE(cbflush(h).ok()) << report();
    std::string b = file_bytes(file_);
    // The word at offset 12 of a node is its entry count: four before, three once k20 has gone.
    EXPECT_EQ(bt::get16(reinterpret_cast<const std::uint8_t*>(b.data()) + low * 64 + 12), 3)
        << "the leaf gave k20 to its neighbour";
}

// Leaves next to each other under different parents never exchange entries: the last
// child of one parent does not shift right, the low-path child of the next not left.
TEST_F(InsertRules, NoShiftingAcrossParents) {
    TreeHandle* h = create(64, 4);
    char buf[16];
    int n = 0;
    IndexCheck c;
    // Steps of 100 leave 99 unused numbers between neighbours, which the later loops use to fill
    // one chosen leaf. Three levels are needed to have two parents above the leaves.
    do {
        for (int i = 0; i < 8; ++i, n += 100)
            ASSERT_TRUE(insert(h, name(buf, n), 0).ok());
        c = check(h);
    } while (c.depth < 3);
    const auto& parents = c.levels[1];
    ASSERT_GE(parents.size(), 2u);
    // These two leaves are next to each other in key order, but hang below different parents.
    std::int32_t last_of_first = parents[0].children.back();
    std::int32_t low_of_second = parents[1].low_path;
    auto leaf = [&](const IndexCheck& chk, std::int32_t block) {
        for (const IndexNode& node : chk.levels[2]) {
            if (node.block == block) return node.pairs;
        }
        return std::vector<IndexPair>{};
    };
    auto numbers_between = [&](const std::vector<IndexPair>& left,
                               const std::vector<IndexPair>& right) {
        // Any number strictly between the two results sorts after the left leaf's last key and
        // before the right leaf's first, so it goes into the left leaf.
        int lo = std::stoi(left.back().key.substr(1)), hi = std::stoi(right.front().key.substr(1));
        return std::make_pair(lo, hi);
    };
    // Overflow the last child of the first parent: its right neighbour keeps its pairs.
    std::vector<IndexPair> right_before = leaf(c, low_of_second);
    auto [lo, hi] = numbers_between(leaf(c, last_of_first), right_before);
    std::int32_t blocks = control_field(6);
    // The block count rises when the leaf splits, which ends the loop. The check in each round
    // flushes the tree, so the count read from the file is current.
    for (int k = lo + 1; k < hi && control_field(6) == blocks; ++k) {
        ASSERT_TRUE(insert(h, name(buf, k), 0).ok());
        IndexCheck now = check(h);
        ASSERT_EQ(leaf(now, low_of_second), right_before);
    }
    EXPECT_GT(control_field(6), blocks) << "the leaf had to split";
    // Overflow the low-path child of the second parent: its left neighbour keeps its pairs.
    c = check(h);
    std::vector<IndexPair> left_before = leaf(c, last_of_first);
    std::vector<IndexPair> low_pairs = leaf(c, low_of_second);
    ASSERT_GE(low_pairs.size(), 2u);
    // Numbers between the leaf's own first two keys belong inside it, whatever its neighbours
    // hold.
    lo = std::stoi(low_pairs[0].key.substr(1));
    hi = std::stoi(low_pairs[1].key.substr(1));
    blocks = control_field(6);
    for (int k = lo + 1; k < hi && control_field(6) == blocks; ++k) {
        ASSERT_TRUE(insert(h, name(buf, k), 0).ok());
        // Compared after each insertion, so the first entry to cross into the other leaf would
        // fail at once.
        ASSERT_EQ(leaf(check(h), last_of_first), left_before);
    }
    EXPECT_GT(control_field(6), blocks);
}

TEST_F(InsertRules, ZeroLowPathMetWhileDescendingIsCorruption) {
    TreeHandle* h = create(64);
    for (const char* k : {"k10", "k20", "k30", "k40", "k50"})
        ASSERT_TRUE(insert(h, k, 0).ok());
    IndexCheck c = check(h);
    ASSERT_TRUE(cbclose(h).ok());
    // The root comes first, then the leftmost leaf. The key k05 sorts before all others, so its
    // descent passes through both of them.
    for (std::int32_t block : {c.levels[0][0].block, c.levels[1][0].block}) {
        std::string b = file_bytes(file_);
        std::string original = b;
        for (int i = 0; i < 4; ++i)
            b[static_cast<std::size_t>(block * 64 + i)] = 0;
        write_bytes(file_, b);
        // Reopened after the edit, so that the damaged bytes are what the engine reads.
        h = cbopen(file_.c_str(), nullptr);
        ASSERT_NE(h, nullptr);
        EXPECT_FALSE(insert(h, "k05", 0).ok());
        EXPECT_EQ(
            report(),
            "context: inserting key into node, function: cbinsert\nnode in tree is corrupted\n");
        ASSERT_TRUE(cbclose(h).ok());
        // Restores the whole file, so the second round meets only its own damage.
        write_bytes(file_, original);
    }
}

}  // namespace
}  // namespace tk::test
