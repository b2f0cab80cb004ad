// The index checker itself: damage that breaks a rule must be found.
#include <functional>
#include <random>

#include "btree/btree_fixture.h"
#include "btree/control_record.h"
#include "btree/little_endian.h"

namespace tk::test {
namespace {

// Builds one valid index, keeps its bytes and node layout in memory, and then checks that the
// checker rejects copies of it damaged in one place each. SetUp does the building through the
// engine and proves the undamaged bytes pass, so a later rejection can be put down to the damage
// alone. The block numbers used for the damage come from the levels the checker reported.
class CheckerTest : public BtreeTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(cbinit(4, 512).ok());
        std::string p = path("t.ndx");
        TreeHandle* h = cbcreate(p.c_str(), nullptr, 64);
        // The fixed seed gives the same tree on each run. Keys may repeat, but each item number
        // differs, so no pair is refused.
        std::mt19937 rng(11);
        for (int i = 0; i < 60; ++i) {
            std::string key = "key" + std::to_string(rng() % 1000);
            ASSERT_TRUE(insert(h, key, i).ok());
        }
        ASSERT_TRUE(insert(h, "same", 1).ok());
        ASSERT_TRUE(insert(h, "same", 2).ok());
        // The close has to come before the bytes are read, as changed blocks may still be waiting
        // in the pool.
        ASSERT_TRUE(cbclose(h).ok());
        good_ = file_bytes(p);
        IndexCheck c = check_index_bytes(good_, cb_default_compare);
        ASSERT_TRUE(c.ok()) << c.report();
        // A root separate from the leaves is needed for the separator and the sibling links to
        // exist.
        ASSERT_GE(c.depth, 2);
        levels_ = c.levels;
    }
    std::uint8_t* at(std::string& b, std::int32_t block, int offset) {
        return reinterpret_cast<std::uint8_t*>(b.data()) + block * 64 + offset;
    }
    // Changes a control-record field and seals it with a matching parity word.
    static void control(std::string& b, int offset, int value, int width) {
        auto* p = reinterpret_cast<std::uint8_t*>(b.data());
        if (width == 2) {
            bt::put16(p + offset, value);
        } else {
            bt::put32(p + offset, value);
        }
        // Computed last, over the changed field, so the parity test passes and the checker has to
        // notice the wrong value itself.
        bt::put16(p + 24, control_parity(p));
    }
    std::string good_;
    std::vector<std::vector<IndexNode>> levels_;
};

TEST_F(CheckerTest, FindsEveryKindOfDamage) {
    // The second leaf, not the first, so that clearing its left link really breaks a link.
    const IndexNode& leaf = levels_.back()[1];
    const IndexNode& root = levels_[0][0];
    struct Damage {
        const char* what;
        std::function<void(std::string&)> apply;
    };
    // Node offsets used here: 4 left link, 8 right link, 14 start of the key bytes, 16 first
    // entry, with 8 bytes per entry. The separator gets item 99, which no pair has, since items
    // run from 0 to 59.
    std::vector<Damage> damage = {
        {"wrong parity word", [&](std::string& b) { b[24] ^= 0x40; }},
        {"swapped keys",
         [&](std::string& b) {
             // The first two entries of a leaf exchange their key offsets and lengths.
             std::uint8_t* e0 = at(b, leaf.block, 16);
             std::uint8_t* e1 = at(b, leaf.block, 24);
             // Only the first four bytes of each 8-byte entry are exchanged; the items stay put,
             // so the keys are out of order.
             for (int i = 0; i < 4; ++i)
                 std::swap(e0[i], e1[i]);
         }},
        {"changed first key",
         [&](std::string& b) { *at(b, leaf.block, bt::get16(at(b, leaf.block, 14))) ^= 0x01; }},
        {"dirty free space",
         [&](std::string& b) {
             *at(b, leaf.block, 16 + 8 * static_cast<int>(leaf.pairs.size())) = 1;
         }},
        {"broken left link", [&](std::string& b) { bt::put32(at(b, leaf.block, 4), 0); }},
        {"broken right link", [&](std::string& b) { bt::put32(at(b, leaf.block, 8), 0); }},
        {"wrong separator", [&](std::string& b) { bt::put32(at(b, root.block, 16 + 4), 99); }},
        {"wrong depth",
         [&](std::string& b) { control(b, 22, static_cast<int>(levels_.size()) + 1, 2); }},
        {"wrong last leaf", [&](std::string& b) { control(b, 14, 1, 4); }},
        {"truncated file", [&](std::string& b) { b.resize(b.size() - 1); }},
    };
    for (const Damage& d : damage) {
        // A fresh copy each time, so one kind of damage cannot hide behind another.
        std::string bytes = good_;
        d.apply(bytes);
        EXPECT_FALSE(check_index_bytes(bytes, cb_default_compare).ok()) << d.what;
    }
}

}  // namespace
}  // namespace tk::test
