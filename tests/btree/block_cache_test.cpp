// The block cache below the pool: a flushed file's bytes never depend on it, between flushes
// the file keeps its flushed tree, several handles on one file see each other's writes, and
// a file opened again is read afresh.
#include "btree/block_cache.h"

#include <random>

#include "btree/btree_fixture.h"
#include "btree/buffered_file.h"
#include "host/files/raw_file.h"
#include "host/write_fault.h"
#include "test_support/btree_file_names.h"

namespace tk::test {
namespace {

struct CacheRun {
    const char* name;
    int block_size;
    int buffers;
    int count;
};

class BlockCacheRuns : public BtreeTest, public ::testing::WithParamInterface<CacheRun> {
  protected:
    struct Snapshots {
        std::vector<std::string> before_flush;  // after every 50 insertions
        std::vector<std::string> flushed;       // then after flushing them, and after closing
    };
    // With `flush_along`, the tree is flushed after every 50 insertions; without, only its
    // close writes it.
    Snapshots snapshots(std::size_t cache_bytes, bool flush_along = true) {
        const CacheRun& rc = GetParam();
        CacheLimit limit(cache_bytes);
        Snapshots out;
        EXPECT_TRUE(cbinit(static_cast<std::int16_t>(rc.buffers), 512).ok());
        std::string p = path("t.ndx");
        TreeHandle* h = cbcreate(p.c_str(), nullptr, static_cast<std::int16_t>(rc.block_size));
        EXPECT_NE(h, nullptr) << report();
        if (!h) return out;
        std::mt19937 rng(21);
        for (int i = 0; i < rc.count; ++i) {
            EXPECT_TRUE(insert(h, random_file_name(rng), i).ok()) << report();
            if (flush_along && i % 50 == 49) {
                out.before_flush.push_back(file_bytes(p));
                EXPECT_TRUE(cbflush(h).ok()) << report();
                out.flushed.push_back(file_bytes(p));
            }
        }
        EXPECT_TRUE(cbclose(h).ok());
        EXPECT_TRUE(cbexit().ok());
        out.flushed.push_back(file_bytes(p));
        return out;
    }
};

TEST_P(BlockCacheRuns, FlushedFilesAreTheSameWithAndWithoutTheCache) {
    Snapshots uncached = snapshots(0);
    IndexCheck check = check_index_bytes(uncached.flushed.back(), cb_default_compare);
    ASSERT_TRUE(check.ok()) << check.report();
    ASSERT_EQ(check.pairs.size(), static_cast<std::size_t>(GetParam().count));
    // A cache that holds every block, and one of a few blocks that keeps replacing them.
    for (std::size_t bytes : {bt::kDefaultBlockCacheBytes, std::size_t{4 * 512}}) {
        Snapshots cached = snapshots(bytes);
        ASSERT_EQ(cached.flushed.size(), uncached.flushed.size());
        for (std::size_t i = 0; i < cached.flushed.size(); ++i)
            ASSERT_TRUE(cached.flushed[i] == uncached.flushed[i])
                << "cache of " << bytes << ", flush " << i;
    }
}

TEST_P(BlockCacheRuns, AFileWrittenOnlyByItsCloseIsTheSameAsOneFlushedAlongTheWay) {
    const std::string flushed = snapshots(0).flushed.back();
    // Every waiting block held to the close, and a cache so small that its trimming writes
    // the waiting blocks along the way.
    for (std::size_t bytes : {bt::kDefaultBlockCacheBytes, std::size_t{4 * 512}}) {
        Snapshots closed = snapshots(bytes, false);
        ASSERT_EQ(closed.flushed.size(), 1u);
        ASSERT_TRUE(closed.flushed.back() == flushed) << "cache of " << bytes;
    }
}

TEST_P(BlockCacheRuns, BetweenFlushesTheFileKeepsTheFlushedTree) {
    Snapshots s = snapshots(bt::kDefaultBlockCacheBytes);
    ASSERT_FALSE(s.before_flush.empty());
    // Only new blocks, still zero, have reached the file since the flush before.
    for (std::size_t i = 1; i < s.before_flush.size(); ++i) {
        const std::string& was = s.flushed[i - 1];
        const std::string& now = s.before_flush[i];
        ASSERT_GE(now.size(), was.size());
        ASSERT_TRUE(now.compare(0, was.size(), was) == 0) << "flush " << i;
        ASSERT_EQ(now.find_first_not_of('\0', was.size()), std::string::npos) << "flush " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, BlockCacheRuns,
                         ::testing::Values(CacheRun{"default_pool", 512, 5, 1500},
                                           CacheRun{"small_blocks", 48, 4, 600},
                                           CacheRun{"many_buffers", 128, 64, 1000}),
                         [](const ::testing::TestParamInfo<CacheRun>& info) {
                             return std::string(info.param.name);
                         });

class BlockCacheTest : public BtreeTest {
  protected:
    // A file of 8 blocks of 64 bytes; block n is filled with byte n past the block size.
    std::string make_file(const std::string& name, char fill_offset = 0) {
        std::string bytes;
        for (int b = 0; b < 8; ++b)
            bytes.append(64, static_cast<char>(b + fill_offset));
        bytes[0] = 64;
        bytes[1] = 0;
        std::string p = path(name);
        write_bytes(p, bytes);
        return p;
    }
    // Reads a block and gives it back, so that only the cache below the pool may keep it.
    int read_byte(BufferedFile* f, std::int32_t block) {
        std::uint8_t* d = lbfget(f, block);
        if (!d) return -1;
        int v = d[10];
        EXPECT_TRUE(lbfrelease(f, d));
        return v;
    }
    // Pushes every other block out of a pool of four buffers by reading these four.
    void cycle_pool(BufferedFile* f, std::initializer_list<std::int32_t> blocks) {
        for (std::int32_t b : blocks)
            ASSERT_GE(read_byte(f, b), 0);
    }
};

TEST_F(BlockCacheTest, TwoHandlesOnOneFileSeeEachOthersWrites) {
    std::string p = make_file("shared.dat");
    BufferPool* pool_a = lbfpool(64, 4);
    BufferPool* pool_b = lbfpool(64, 4);
    BufferedFile* a = lbfopen(p.c_str(), pool_a);
    BufferedFile* b = lbfopen(p.c_str(), pool_b);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(read_byte(b, 3), 3);
    cycle_pool(b, {4, 5, 6, 7});
    std::uint8_t* d = lbfget(a, 3);
    ASSERT_NE(d, nullptr);
    d[10] = 0x5A;
    ASSERT_TRUE(lbfput(a, d, 1));
    EXPECT_EQ(read_byte(b, 3), 0x5A) << "b reads what a wrote, not its own old copy";
    EXPECT_EQ(file_bytes(p)[3 * 64 + 10], 0x5A);
    // And the other way round, through a delayed write that b's pool gives up: it waits
    // below the pool, a reads it from there, and it reaches the file on b's flush.
    d = lbfget(b, 5);
    d[10] = 0x6B;
    ASSERT_TRUE(lbfput(b, d, 0));
    cycle_pool(b, {1, 2, 4, 6});
    EXPECT_EQ(file_bytes(p)[5 * 64 + 10], 5);
    cycle_pool(a, {1, 2, 4, 6});
    EXPECT_EQ(read_byte(a, 5), 0x6B);
    ASSERT_TRUE(lbfflush(b));
    EXPECT_EQ(file_bytes(p)[5 * 64 + 10], 0x6B);
    EXPECT_TRUE(lbfclose(a));
    EXPECT_TRUE(lbfclose(b));
    EXPECT_TRUE(lbffreepool(pool_a));
    EXPECT_TRUE(lbffreepool(pool_b));
}

TEST_F(BlockCacheTest, AFileOpenedAgainIsReadAfresh) {
    std::string p = make_file("blocks.dat");
    BufferPool* pool = lbfpool(64, 4);
    // Closed, changed by someone else and opened again.
    BufferedFile* f = lbfopen(p.c_str(), pool);
    EXPECT_EQ(read_byte(f, 2), 2);
    ASSERT_TRUE(lbfclose(f));
    make_file("blocks.dat", 0x20);
    f = lbfopen(p.c_str(), pool);
    EXPECT_EQ(read_byte(f, 2), 0x22);
    // Re-created while still open, shorter than before, and opened through a second
    // handle: the first handle reads the new bytes, and blocks past the new end fail.
    EXPECT_EQ(read_byte(f, 6), 0x26);
    cycle_pool(f, {1, 3, 4, 5});
    int fd = host::raw_create(p.c_str());
    ASSERT_GE(fd, 0);
    std::string fresh(4 * 64, 'x');
    fresh[0] = 64;
    fresh[1] = 0;
    ASSERT_EQ(host::raw_write(fd, fresh.data(), fresh.size()), static_cast<long>(fresh.size()));
    EXPECT_TRUE(host::raw_close(fd));
    BufferedFile* g = lbfopen(p.c_str(), pool);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(read_byte(f, 2), 'x');
    EXPECT_EQ(read_byte(f, 6), -1);
    EXPECT_EQ(lbf_result(), LBF_IO);
    EXPECT_TRUE(lbfclose(g));
    EXPECT_TRUE(lbfclose(f));
    EXPECT_TRUE(lbffreepool(pool));
}

TEST_F(BlockCacheTest, AFailedWriteLeavesNoCopyBehind) {
    std::string p = make_file("blocks.dat");
    BufferPool* pool = lbfpool(64, 4);
    BufferedFile* f = lbfopen(p.c_str(), pool);
    EXPECT_EQ(read_byte(f, 2), 2);
    std::uint8_t* d = lbfget(f, 2);
    std::fill(d, d + 64, std::uint8_t{0x77});
    {
        host::WriteFailureScope full(20);  // only the first 20 bytes reach the file
        EXPECT_FALSE(lbfput(f, d, 1));
    }
    // Read back once the pool has given the block up: the part that reached the file.
    cycle_pool(f, {1, 3, 4, 5});
    std::uint8_t* back = lbfget(f, 2);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back[19], 0x77);
    EXPECT_EQ(back[20], 2);
    EXPECT_TRUE(lbfrelease(f, back));
    EXPECT_TRUE(lbfclose(f));
    EXPECT_TRUE(lbffreepool(pool));
}

TEST_F(BlockCacheTest, AWaitingWriteThatFailsFailsTheFlushAndIsTriedAgain) {
    std::string p = make_file("blocks.dat");
    BufferPool* pool = lbfpool(64, 4);
    BufferedFile* f = lbfopen(p.c_str(), pool);
    std::uint8_t* d = lbfget(f, 2);
    d[10] = 0x42;
    ASSERT_TRUE(lbfput(f, d, 0));
    cycle_pool(f, {1, 3, 4, 5});  // block 2 now waits below the pool
    EXPECT_EQ(file_bytes(p)[2 * 64 + 10], 2);
    {
        host::WriteFailureScope full(0);
        EXPECT_FALSE(lbfflush(f));
        EXPECT_EQ(lbf_result(), LBF_IO);
    }
    EXPECT_EQ(read_byte(f, 2), 0x42) << "the copy is kept";
    cycle_pool(f, {1, 3, 4, 5});
    {
        host::WriteFailureScope full(0);
        EXPECT_FALSE(lbfclose(f)) << "nor did closing reach the file";
    }
    EXPECT_EQ(file_bytes(p)[2 * 64 + 10], 2);
    f = lbfopen(p.c_str(), pool);
    d = lbfget(f, 2);
    d[10] = 0x43;
    ASSERT_TRUE(lbfput(f, d, 0));
    cycle_pool(f, {1, 3, 4, 5});
    {
        host::WriteFailureScope full(0);
        EXPECT_FALSE(lbfflush(f));
    }
    // A later write of the block that fails half-way does not lose the one that waits.
    d = lbfget(f, 2);
    std::fill(d, d + 64, std::uint8_t{0x77});
    {
        host::WriteFailureScope full(20);
        EXPECT_FALSE(lbfput(f, d, 1));
    }
    EXPECT_EQ(file_bytes(p)[2 * 64 + 19], 0x77);
    cycle_pool(f, {1, 3, 4, 5});
    EXPECT_TRUE(lbfflush(f));
    EXPECT_EQ(file_bytes(p)[2 * 64 + 10], 0x43);
    EXPECT_EQ(file_bytes(p)[2 * 64 + 19], 2);
    EXPECT_TRUE(lbfclose(f));
    EXPECT_TRUE(lbffreepool(pool));
}

TEST_F(BlockCacheTest, AFailedGatheredWriteKeepsEveryBlockOfItsRunWaiting) {
    // Blocks 2, 3 and 4 wait side by side (one write), block 6 on its own. The disk fills
    // part-way through the run: the flush fails, and every block of the run is written
    // by the next flush, as is block 6.
    std::string p = make_file("blocks.dat");
    BufferPool* pool = lbfpool(64, 4);
    BufferedFile* f = lbfopen(p.c_str(), pool);
    for (std::int32_t b : {2, 3, 4, 6}) {
        std::uint8_t* d = lbfget(f, b);
        std::fill(d + 8, d + 64, static_cast<std::uint8_t>(0x50 + b));
        ASSERT_TRUE(lbfput(f, d, 0));
    }
    cycle_pool(f, {0, 1, 5, 7});
    {
        host::WriteFailureScope full(64 + 10);
        EXPECT_FALSE(lbfflush(f));
        EXPECT_EQ(lbf_result(), LBF_IO);
    }
    for (std::int32_t b : {2, 3, 4, 6})
        EXPECT_EQ(read_byte(f, b), 0x50 + b) << b;
    cycle_pool(f, {0, 1, 5, 7});
    EXPECT_TRUE(lbfflush(f));
    const std::string bytes = file_bytes(p);
    for (std::int32_t b = 0; b < 8; ++b) {
        const bool changed = b == 2 || b == 3 || b == 4 || b == 6;
        EXPECT_EQ(bytes.substr(static_cast<std::size_t>(b) * 64 + 8, 56),
                  std::string(56, static_cast<char>(changed ? 0x50 + b : b)))
            << b;
    }
    EXPECT_TRUE(lbfclose(f));
    EXPECT_TRUE(lbffreepool(pool));
}

TEST_F(BlockCacheTest, AFoundSoundNodeStaysSoOnlyInTheCopyOfItsOwnBytes) {
    std::string p = make_file("blocks.dat");
    BufferPool* pool = lbfpool(64, 4);
    BufferedFile* f = lbfopen(p.c_str(), pool);
    auto checked = [&](std::int32_t block) {
        std::uint8_t* d = lbfget(f, block);
        bool c = d && lbf_checked(f, d);
        if (d) {
            EXPECT_TRUE(lbfrelease(f, d));
        }
        return c;
    };
    std::uint8_t* d = lbfget(f, 3);
    EXPECT_FALSE(lbf_checked(f, d)) << "bytes from the file are checked first";
    lbf_mark_checked(f, d);
    EXPECT_TRUE(lbfrelease(f, d));
    d = lbfget(f, 4);
    d[10] = 0x44;  // changed by something that did not find it sound
    ASSERT_TRUE(lbfput(f, d, 0));
    cycle_pool(f, {1, 2, 5, 6});
    EXPECT_TRUE(checked(3)) << "back from the copy the pool gave up";
    EXPECT_FALSE(checked(4));
    ASSERT_TRUE(lbfclose(f));
    f = lbfopen(p.c_str(), pool);
    EXPECT_FALSE(checked(3)) << "a file opened again is read and checked afresh";
    EXPECT_TRUE(lbfclose(f));
    EXPECT_TRUE(lbffreepool(pool));
}

}  // namespace
}  // namespace tk::test
