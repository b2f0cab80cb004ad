// The read-only structure walk of an index file: silent on what the engine writes, and one
// finding of the right kind for each sort of damage to the control record, the nodes and
// their links.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "btree/control_record.h"
#include "btree/tree_check.h"
#include "btree_fixture.h"

namespace tk::test {
namespace {

using TreeCheckTest = BtreeTest;

// Overwrites width bytes in place, lowest byte first: 30000 (0x7530) in two bytes becomes 30 75.
// The cast to unsigned keeps the shifts defined for negative values. The range must already lie
// inside b, as nothing here grows it.
void put(std::string& b, std::size_t at, std::int32_t v, int width) {
    for (int i = 0; i < width; ++i)
        b[at + static_cast<std::size_t>(i)] =
            static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
}
// XORs the twelve little-endian words in bytes 0 to 23 and stores the result at 24. A case that
// edits those bytes calls this last, so that the parity holds and the edit itself is the damage.
void fix_parity(std::string& b) {
    std::uint16_t x = 0;
    for (std::size_t off = 0; off < 24; off += 2)
        x ^= static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[off]) |
                                        (static_cast<std::uint8_t>(b[off + 1]) << 8));
    put(b, 24, x, 2);
}

// Keeps the order and the repeats of the findings.
std::vector<std::string> kinds(const bt::TreeCheck& c) {
    std::vector<std::string> out;
    for (const auto& f : c.findings)
        out.push_back(f.kind);
    return out;
}

// Builds one tree, proves that check_tree agrees with check_index_bytes on it, then damages a
// fresh copy of its bytes for each kind of finding.
TEST_F(TreeCheckTest, AnEngineTreeIsSoundAndEveryKindOfDamageIsNamed) {
    ASSERT_TRUE(cbinit(0, 0).ok());
    const std::string file = path("names.ndx");
    TreeHandle* h = cbcreate(file.c_str(), cb_default_compare, 512);
    ASSERT_NE(h, nullptr);
    // Out of order on purpose, with duplicate keys, so that shifts and splits happen.
    for (int i = 0; i < 600; ++i) {
        char key[16];
        // 37 and 500 share no factor, so the first 500 rounds give 500 different keys and the last
        // 100 repeat some with new items: i = 0 and i = 500 both give F0000.ZIP, with items 0 and
        // 50000.
        std::snprintf(key, sizeof key, "F%04d.ZIP", (i * 37) % 500);
        ASSERT_TRUE(insert(h, key, i * 100).ok()) << report();
    }
    ASSERT_TRUE(cbclose(h).ok());
    const std::string clean = file_bytes(file);
    // Supplies the expected pairs as well as the block numbers that the damage below aims at.
    const IndexCheck model = check_index_bytes(clean, cb_default_compare);
    ASSERT_TRUE(model.ok()) << model.report();
    // With a single level the root would be a leaf, and there would be no child links or
    // separators to damage.
    ASSERT_GE(model.depth, 2);

    const bt::TreeCheck sound = bt::check_tree(clean, cb_default_compare);
    EXPECT_TRUE(sound.usable);
    EXPECT_THAT(kinds(sound), ::testing::IsEmpty());
    ASSERT_EQ(sound.pairs.size(), model.pairs.size());
    for (std::size_t i = 0; i < model.pairs.size(); ++i) {
        EXPECT_EQ(sound.pairs[i].key, model.pairs[i].key) << i;
        EXPECT_EQ(sound.pairs[i].item, model.pairs[i].item) << i;
    }

    const std::size_t bs = 512;
    const IndexNode& root = model.levels[0][0];
    const auto& leaves = model.levels.back();
    ASSERT_GE(root.children.size(), 1u);
    ASSERT_GE(leaves.size(), 3u);
    // Turns a block number and an offset inside the block into a file position: block 2, offset 8
    // is byte 1032.
    auto at = [&](std::int32_t block, std::size_t off) { return block * bs + off; };
    // The lambdas hold references to model, root and leaves, so the cases must not outlive this
    // test body.
    struct Case {
        const char* kind;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"index-control-short", [](std::string& b) { b = "abc"; }},
        {"index-control-parity", [](std::string& b) { b[24] = static_cast<char>(b[24] ^ 1); }},
        {"index-block-size",
         [](std::string& b) {
             put(b, 0, 20, 2);
             fix_parity(b);
         }},
        {"index-control-length", [&](std::string& b) { b.resize(b.size() - bs); }},
        {"index-depth",
         [&](std::string& b) {
             put(b, 22, model.depth + 1, 2);
             fix_parity(b);
         }},
        {"index-leaf-links",
         [&](std::string& b) {
             put(b, 10, leaves[1].block, 4);
             fix_parity(b);
         }},
        {"index-unused-chain",
         [&](std::string& b) {
             put(b, 18, root.block, 4);  // a node of the tree
             fix_parity(b);
         }},
        {"index-block-twice",
         [&](std::string& b) { put(b, at(root.block, 16 + 8), root.low_path, 4); }},
        {"index-block-outside", [&](std::string& b) { put(b, at(root.block, 16 + 8), 100000, 4); }},
        {"index-sibling-link", [&](std::string& b) { put(b, at(leaves[0].block, 8), 0, 4); }},
        {"index-node-layout", [&](std::string& b) { put(b, at(leaves[1].block, 12), 30000, 2); }},
        {"index-child-count",
         [&](std::string& b) {
             // A count of 0 together with an offset equal to the block size describes an empty
             // node, unlike the impossible count of 30000 in the case before.
             put(b, at(leaves[1].block, 12), 0, 2);
             put(b, at(leaves[1].block, 14), static_cast<std::int32_t>(bs), 2);
         }},
        // A key byte made smaller than the key before it.
        {"index-key-order",
         [&](std::string& b) {
             // Reads the key offset in the leaf's second entry, low byte first; it counts from the
             // start of the node. The key's leading 'F' then becomes 'A', which sorts before its
             // neighbour.
             const std::size_t key_off =
                 static_cast<std::uint8_t>(b[at(leaves[1].block, 16 + 8)]) |
                 (static_cast<std::uint8_t>(b[at(leaves[1].block, 17 + 8)]) << 8);
             b[at(leaves[1].block, key_off)] = 'A';
         }},
        // The first pair of a leaf no longer the one its parent's separator names.
        {"index-separator",
         [&](std::string& b) {
             // Items are multiples of 100, so one less matches no other pair and still leaves the
             // entry first in its leaf. The order holds and only the separator disagrees.
             put(b, at(leaves[1].block, 16 + 4), leaves[1].pairs[0].item - 1, 4);
         }},
    };
    for (const Case& c : cases) {
        std::string bytes = clean;
        c.damage(bytes);
        const bt::TreeCheck found = bt::check_tree(bytes, cb_default_compare);
        // Contains and not equality, because one damaged field may lead to further findings.
        EXPECT_THAT(kinds(found), ::testing::Contains(c.kind)) << c.kind;
    }
}

}  // namespace
}  // namespace tk::test
