// The layout check every node read from a file passes before the engine works on it.
#include <cstring>
#include <functional>

#include "btree/btree_fixture.h"
#include "btree/node.h"

namespace tk::test {
namespace {

using bt::Node;

// A 64-byte leaf holding "aa"/1, "ab"/2 and "ab"/3, the last two sharing one key copy.
struct LeafBlock {
    // Declared before node, because members are initialised in this order and node is built on
    // this array.
    std::uint8_t bytes[64] = {};
    Node node{bytes, 64};
    LeafBlock() {
        node.init_leaf(0, 0);
        const auto* aa = reinterpret_cast<const std::uint8_t*>("aa");
        const auto* ab = reinterpret_cast<const std::uint8_t*>("ab");
        bt::insert_entry(node, cb_default_compare, 0, {aa, 2, 1, 0});
        bt::insert_entry(node, cb_default_compare, 1, {ab, 2, 2, 0});
        bt::insert_entry(node, cb_default_compare, 2, {ab, 2, 3, 0});
    }
    // Gives raw access to an entry, so that a test can write values the node's own methods would
    // not produce. An entry begins with the 16-bit key offset, followed by the 16-bit key length
    // at +2.
    std::uint8_t* slot(int i) { return bytes + bt::kNodeHeader + i * bt::kLeafEntry; }
};

TEST(NodeLayout, AcceptsWhatTheEngineBuildsAndRefusesDamage) {
    LeafBlock good;
    // The undamaged leaf must pass first, or the refusals below would prove nothing about the
    // damage.
    ASSERT_TRUE(good.node.well_formed());
    ASSERT_EQ(good.node.key_offset(1), good.node.key_offset(2)) << "equal keys share bytes";
    struct Damage {
        const char* what;
        std::function<void(LeafBlock&)> apply;
    };
    // Each row breaks one rule and leaves the rest of the leaf as built. The shared "ab" lies in
    // the last two bytes, at offset 62, so a length of 3 would end at 65, one past the block. A
    // key start of 65 is likewise the first value out of range, since 64 means no key bytes at
    // all.
    const Damage damage[] = {
        {"first entry all ones, keys packed from the second",
         [](LeafBlock& b) {
             b.node.set_key_start(b.node.key_offset(1));
             std::memset(b.slot(0), 0xFF, 4);
         }},
        {"key offset one off",
         [](LeafBlock& b) { bt::put16(b.slot(0), b.node.key_offset(0) + 1); }},
        {"negative key length", [](LeafBlock& b) { bt::put16(b.slot(2) + 2, -2); }},
        {"key runs past the block", [](LeafBlock& b) { bt::put16(b.slot(2) + 2, 3); }},
        {"count past the key area", [](LeafBlock& b) { b.node.set_count(6); }},
        {"negative leaf count", [](LeafBlock& b) { b.node.set_count(-1); }},
        {"key area start past the block", [](LeafBlock& b) { b.node.set_key_start(65); }},
        {"empty leaf with key bytes", [](LeafBlock& b) { b.node.set_count(0); }},
    };
    // The leaf is built anew for every row, so damage does not add up.
    for (const Damage& d : damage) {
        LeafBlock b;
        d.apply(b);
        EXPECT_FALSE(b.node.well_formed()) << d.what;
    }
}

}  // namespace
}  // namespace tk::test
