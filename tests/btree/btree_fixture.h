// Shared helpers of the index engine tests: a scratch folder, an engine shut down after
// every test, and an in-memory model of the pairs a tree should hold.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "btree/block_cache.h"
#include "btree/cb_names.h"
#include "btree/cbtree.h"
#include "test_support/btree_checker.h"
#include "test_support/scratch_dir.h"

namespace tk::test {

// Sets the limit of the cache below the pool for one scope and restores it afterwards.
class CacheLimit {
  public:
    explicit CacheLimit(std::size_t bytes) : old_(bt::block_cache_limit(bytes)) {}
    ~CacheLimit() { bt::block_cache_limit(old_); }
    CacheLimit(const CacheLimit&) = delete;
    CacheLimit& operator=(const CacheLimit&) = delete;

  private:
    std::size_t old_;
};

class BtreeTest : public ::testing::Test {
  protected:
    void TearDown() override {
        if (cbbufsize() != 0) (void)cbexit();  // whatever state the test left
    }
    std::string path(const std::string& name) const { return dir_.path() + "/" + name; }
    std::string file_bytes(const std::string& p) const {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void write_bytes(const std::string& p, const std::string& bytes) const {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static CbResult insert(TreeHandle* h, const std::string& key, std::int32_t item,
                           bool dups = true) {
        return cbinsert(h, key.data(), static_cast<std::int16_t>(key.size()), item, dups ? 1 : 0);
    }
    static std::string report() {
        CbStatus s = cb_status();
        return cb_failure_report(s.context, s.function, s.error);
    }

    ScratchDir dir_;
};

// The pairs a tree should hold, sorted as the tree sorts them.
inline void sort_pairs(std::vector<IndexPair>& pairs, CompareFn cmp) {
    std::sort(pairs.begin(), pairs.end(), [cmp](const IndexPair& a, const IndexPair& b) {
        int c = cmp(
            reinterpret_cast<const std::uint8_t*>(a.key.data()), static_cast<int>(a.key.size()),
            reinterpret_cast<const std::uint8_t*>(b.key.data()), static_cast<int>(b.key.size()));
        return c != 0 ? c < 0 : a.item < b.item;
    });
}

}  // namespace tk::test
