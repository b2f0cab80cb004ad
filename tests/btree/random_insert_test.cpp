// Randomised insertion runs checked against an in-memory model after every batch and
// after closing and reopening the file.
#include <cctype>
#include <random>
#include <set>

#include "btree/btree_fixture.h"
#include "test_support/btree_file_names.h"

namespace tk::test {
namespace {

// Ascending and Descending are sorted with cb_default_compare and lose repeated pairs before
// insertion. The other three keep the order in which make_pairs draws or shuffles them.
enum class Order { Ascending, Descending, Random, HeavyDuplicates, FileNames };

// One parameter set for the test. The name becomes the suffix of the generated test name, so it
// must be unique and hold only letters, digits and underscores. The key bounds are not read for
// Order::FileNames, and count is the number drawn before the sorted orders drop repeats.
struct RunCase {
    const char* name;
    Order order;
    int block_size;
    int buffers;
    int count;
    int min_key;
    int max_key;
    unsigned seed;
};

// Draws the length first and then one letter at a time. A min_len of 0 can give an empty key, and
// alphabet must lie in 1 to 26 for the result to stay within 'a' to 'z'.
std::string make_key(std::mt19937& rng, int min_len, int max_len, int alphabet) {
    std::uniform_int_distribution<int> len(min_len, max_len);
    std::uniform_int_distribution<int> ch(0, alphabet - 1);
    std::string k(static_cast<std::size_t>(len(rng)), ' ');
    for (char& c : k)
        c = static_cast<char>('a' + ch(rng));
    return k;
}

// Each call seeds its own generator from the case, so a failing run can be repeated with the same
// pairs.
std::vector<IndexPair> make_pairs(const RunCase& rc) {
    std::mt19937 rng(rc.seed);
    std::vector<IndexPair> pairs;
    if (rc.order == Order::HeavyDuplicates) {
        std::vector<std::string> keys;
        // Six keys shared by the whole run give long stretches of equal keys: about 200 pairs each
        // when count is 1200.
        for (int i = 0; i < 6; ++i)
            keys.push_back(make_key(rng, rc.min_key, rc.max_key, 26));
        std::uniform_int_distribution<int> pick(0, 5);
        // The items differ for each i, so no pair repeats though the keys do. They start below
        // zero: i = 0 gives -500, i = 71 gives -3 and i = 72 gives 4.
        for (int i = 0; i < rc.count; ++i)
            pairs.push_back({keys[static_cast<std::size_t>(pick(rng))], i * 7 - 500});
        // Without the shuffle the items under each key would arrive in rising order.
        std::shuffle(pairs.begin(), pairs.end(), rng);
        return pairs;
    }
    for (int i = 0; i < rc.count; ++i) {
        if (rc.order == Order::FileNames) {
            pairs.push_back({random_file_name(rng), i * 64});
        } else {
            // Braces evaluate left to right, so the key is drawn before the item and the sequence
            // stays fixed for a seed. Half the range of rng() turns into negative items.
            pairs.push_back(
                {make_key(rng, rc.min_key, rc.max_key, 26), static_cast<std::int32_t>(rng())});
        }
    }
    if (rc.order != Order::Random && rc.order != Order::FileNames) {
        sort_pairs(pairs, cb_default_compare);
        // std::unique drops only neighbours, so it depends on the sort just above. A key may stay
        // several times as long as its items differ.
        pairs.erase(std::unique(pairs.begin(), pairs.end(),
                                [](const IndexPair& a, const IndexPair& b) {
                                    return cb_default_compare(
                                               reinterpret_cast<const std::uint8_t*>(a.key.data()),
                                               static_cast<int>(a.key.size()),
                                               reinterpret_cast<const std::uint8_t*>(b.key.data()),
                                               static_cast<int>(b.key.size())) == 0 &&
                                           a.item == b.item;
                                }),
                    pairs.end());
        if (rc.order == Order::Descending) std::reverse(pairs.begin(), pairs.end());
    }
    return pairs;
}

class RandomInsert : public BtreeTest, public ::testing::WithParamInterface<RunCase> {
  protected:
    // The model is taken by value because it is sorted here, while the caller goes on appending to
    // its own. Callers flush or close the tree first, since the check reads the file and not the
    // handle.
    void expect_file_holds(const std::string& p, std::vector<IndexPair> model, const char* when) {
        IndexCheck check = check_index_file(p, cb_default_compare);
        ASSERT_TRUE(check.ok()) << when << ":\n" << check.report();
        sort_pairs(model, cb_default_compare);
        // Stops on a size mismatch before the loop indexes both lists with the same i.
        ASSERT_EQ(check.pairs.size(), model.size()) << when;
        for (std::size_t i = 0; i < model.size(); ++i) {
            // Keys equal under the tree's order share the stored bytes of the first one.
            ASSERT_EQ(
                cb_default_compare(reinterpret_cast<const std::uint8_t*>(check.pairs[i].key.data()),
                                   static_cast<int>(check.pairs[i].key.size()),
                                   reinterpret_cast<const std::uint8_t*>(model[i].key.data()),
                                   static_cast<int>(model[i].key.size())),
                0)
                << when << " pair " << i;
            ASSERT_EQ(check.pairs[i].item, model[i].item) << when << " pair " << i;
        }
    }
};

TEST_P(RandomInsert, TreeStaysValidAndHoldsEveryPair) {
    const RunCase& rc = GetParam();
    ASSERT_TRUE(cbinit(static_cast<std::int16_t>(rc.buffers), 512).ok());
    std::string p = path("t.ndx");
    TreeHandle* h = cbcreate(p.c_str(), nullptr, static_cast<std::int16_t>(rc.block_size));
    ASSERT_NE(h, nullptr) << report();
    std::vector<IndexPair> pairs = make_pairs(rc);
    std::vector<IndexPair> model;
    std::set<std::pair<std::string, std::int32_t>> seen;  // keys folded as the order folds them
    // A quarter of the pairs, but at least 1 so that the modulo below never divides by zero. 1500
    // pairs are checked after 375, 750, 1125 and 1500.
    const std::size_t batch = std::max<std::size_t>(pairs.size() / 4, 1);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const CbResult r = insert(h, pairs[i].key, pairs[i].item);
        std::string folded = pairs[i].key;
        for (char& ch : folded)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // A pair counts as repeated only if both folded key and item were seen before; the same
        // key with another item must be accepted.
        bool again = !seen.insert({folded, pairs[i].item}).second;
        ASSERT_EQ(r.error, again ? ERR_DUP_PAIR : ERR_NONE) << "pair " << i << "\n" << report();
        if (!again) model.push_back(pairs[i]);
        // The second condition covers a remainder: with 1499 pairs the batch is 374, and the last
        // check comes after 1499 instead of 1496.
        if ((i + 1) % batch == 0 || i + 1 == pairs.size()) {
            ASSERT_TRUE(cbflush(h).ok()) << report();
            expect_file_holds(p, model, "after a batch");
        }
    }
    ASSERT_TRUE(cbclose(h).ok());
    // Created and reopened with a null comparator, while the checks use cb_default_compare, so the
    // run passes only if null leads to that same order.
    h = cbopen(p.c_str(), nullptr);
    ASSERT_NE(h, nullptr) << report();
    expect_file_holds(p, model, "after reopening");
    // Shows that the reopened tree still takes insertions. No run may generate this pair itself,
    // or the insertion would be a duplicate.
    ASSERT_TRUE(insert(h, "zz", 1).ok()) << report();
    model.push_back({"zz", 1});
    ASSERT_TRUE(cbclose(h).ok());
    expect_file_holds(p, model, "after inserting into the reopened file");
}

// The tightest key lengths are 28 bytes below the block size: 9 in 37, 172 in 200 and 484 in 512.
// A minimum of 0 brings empty keys into the run.
INSTANTIATE_TEST_SUITE_P(
    Runs, RandomInsert,
    ::testing::Values(RunCase{"ascending", Order::Ascending, 512, 5, 1500, 1, 12, 1},
                      RunCase{"descending", Order::Descending, 512, 5, 1500, 1, 12, 2},
                      RunCase{"random_default", Order::Random, 512, 5, 2000, 1, 12, 3},
                      RunCase{"random_small_blocks", Order::Random, 37, 4, 600, 0, 9, 4},
                      RunCase{"random_64_buffers", Order::Random, 128, 64, 1500, 0, 20, 5},
                      RunCase{"duplicates", Order::HeavyDuplicates, 256, 4, 1200, 1, 30, 6},
                      RunCase{"long_keys", Order::Random, 512, 4, 150, 100, 484, 7},
                      RunCase{"mixed_lengths", Order::Random, 200, 8, 500, 0, 172, 8},
                      RunCase{"descending_small", Order::Descending, 64, 4, 500, 1, 20, 9},
                      RunCase{"duplicates_small", Order::HeavyDuplicates, 48, 6, 500, 0, 8, 10},
                      // Repeated shifts of one node while its parent is re-synchronised.
                      RunCase{"file_names_deep", Order::FileNames, 48, 4, 1200, 0, 0, 5},
                      RunCase{"file_names", Order::FileNames, 512, 5, 3000, 0, 0, 12}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tk::test
