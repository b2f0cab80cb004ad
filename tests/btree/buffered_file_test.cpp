// The buffered-file layer: pinning, recency, victims, write-back and its result codes.
#include "btree/buffered_file.h"

#include "btree/btree_fixture.h"

namespace tk::test {
namespace {

// Exercises the lbf calls directly, below the tree engine, with small files whose blocks carry
// known bytes. The tests follow each block from file to pool buffer and back, and judge the
// outcome by the returned pointer, the pool's own buffer list and lbf_result. The fixture
// remembers the pools and files it hands out, and its TearDown closes files before it frees the
// pools they use. Pools hold four buffers, so pinning or reading four blocks is enough to force
// the next choice of a victim.
class BufferedFileTest : public BtreeTest {
  protected:
    // A file of `blocks` blocks of `size` bytes; block n is filled with byte n, except the
    // block size in the first two bytes.
    std::string make_file(int size, int blocks) {
        std::string bytes;
        for (int b = 0; b < blocks; ++b)
            bytes.append(static_cast<std::size_t>(size), static_cast<char>(b));
        // Low byte first: 64 gives 0x40 0x00 and 1024 gives 0x00 0x04. Block 0 must exist, so
        // `blocks` has to be at least 1.
        bytes[0] = static_cast<char>(size & 0xFF);
        bytes[1] = static_cast<char>(size >> 8);
        std::string p = path("blocks.dat");
        write_bytes(p, bytes);
        return p;
    }
    void TearDown() override {
        // Whatever state the test left them in.
        for (BufferedFile* f : files_)
            (void)lbfclose(f);
        for (BufferPool* p : pools_)
            (void)lbffreepool(p);
    }
    BufferPool* pool(int size, int count) {
        BufferPool* p = lbfpool(size, count);
        pools_.push_back(p);
        return p;
    }
    BufferedFile* open(const std::string& p, BufferPool* pool) {
        BufferedFile* f = lbfopen(p.c_str(), pool);
        // A refused open is not recorded, so TearDown passes lbfclose only handles that were
        // really opened.
        if (f) files_.push_back(f);
        return f;
    }
    std::vector<BufferPool*> pools_;
    std::vector<BufferedFile*> files_;
};

TEST_F(BufferedFileTest, RepeatedGetsShareOneBufferAndPinIt) {
    BufferPool* p = pool(64, 4);
    BufferedFile* f = open(make_file(64, 8), p);
    ASSERT_NE(f, nullptr);
    std::uint8_t* a = lbfget(f, 3);
    std::uint8_t* b = lbfget(f, 3);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[5], 3);
    // The buffer used last sits at the back of the list, and its pin count went up with each get.
    EXPECT_EQ(p->buffers.back().pins, 2);
    // Pin the three other buffers: block 3 is still pinned once after one release.
    ASSERT_TRUE(lbfrelease(f, a));
    // One pin remains on block 3 and blocks 4 to 6 take the other three buffers, so block 7 finds
    // all four pinned.
    std::uint8_t* others[3];
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(others[i] = lbfget(f, 4 + i), nullptr);
    EXPECT_EQ(lbfget(f, 7), nullptr);
    EXPECT_EQ(lbf_result(), LBF_NO_BUFFER);
    // The failed get changed nothing: every cached block is still where it was.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lbfget(f, 4 + i), others[i]);
    // The repeated gets pinned blocks 4 to 6 a second time, so dropping the last pin on block 3
    // leaves exactly one buffer to reuse.
    ASSERT_TRUE(lbfrelease(f, b));
    std::uint8_t* seven = lbfget(f, 7);
    ASSERT_EQ(seven, a) << "block 3's buffer is the only one unpinned";
    EXPECT_EQ(seven[0], 7);
}

TEST_F(BufferedFileTest, VictimIsLeastRecentlyUsedAndWrittenBackWhenDirty) {
    CacheLimit no_cache(0);  // the layer's own writes, straight into the file
    BufferPool* p = pool(64, 4);
    std::string path = make_file(64, 8);
    BufferedFile* f = open(path, p);
    std::uint8_t* one = lbfget(f, 1);
    one[10] = 0xAB;
    // The last argument 0 marks the buffer dirty and drops the pin without writing; 1 would write
    // at once.
    ASSERT_TRUE(lbfput(f, one, 0));
    // These three blocks fill the rest of the pool and are used after block 1, which makes block 1
    // the oldest.
    for (int b = 2; b <= 4; ++b)
        ASSERT_TRUE(lbfrelease(f, lbfget(f, b)));
    EXPECT_EQ(file_bytes(path)[64 + 10], 1) << "delayed put stays in the pool";
    ASSERT_TRUE(lbfrelease(f, lbfget(f, 5)));  // block 1 is the victim
    // Byte 74 of the file is byte 10 of block 1. The cast matters where char is signed, since 0xAB
    // would otherwise read back as a negative number.
    EXPECT_EQ(static_cast<std::uint8_t>(file_bytes(path)[64 + 10]), 0xAB);
    EXPECT_NE(lbfget(f, 2), nullptr) << "block 2 still cached";
    EXPECT_EQ(lbf_result(), LBF_OK);
}

TEST_F(BufferedFileTest, FailedWriteBackKeepsBufferDirtyAndTriesTheNext) {
    BufferPool* p = pool(64, 4);
    std::string path = make_file(64, 8);
    BufferedFile* f = open(path, p);
    // A block whose offset lies beyond what a seek can reach cannot be written back.
    std::uint8_t* far = lbfnew(f, 0x7FFFFFF);
    // lbfnew hands out a buffer without reading the file, so even this block number is accepted.
    // Its offset would be 0x7FFFFFF * 64 = 8589934528.
    ASSERT_NE(far, nullptr);
    ASSERT_TRUE(lbfput(f, far, 0));
    for (int b = 1; b <= 3; ++b)
        ASSERT_TRUE(lbfrelease(f, lbfget(f, b)));
    // With the pool full, the far block is tried first as victim. The get still succeeds with
    // another buffer while the result code reports the failed write, so the pointer tells success
    // and the code tells the trouble.
    std::uint8_t* four = lbfget(f, 4);
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(lbf_result(), LBF_IO);
    EXPECT_NE(four, far);
    // The unwritten block keeps its place at the front, the least recently used end, and stays
    // dirty, so its data is not lost and a later flush tries it again.
    EXPECT_EQ(p->buffers.front().block, 0x7FFFFFF);
    EXPECT_EQ(p->buffers.front().dirty, 1);
    EXPECT_FALSE(lbfflush(f));
    EXPECT_EQ(lbf_result(), LBF_IO);
}

TEST_F(BufferedFileTest, ReadingPastTheEndFailsAndNewBlocksExtendTheFile) {
    BufferPool* p = pool(64, 4);
    std::string path = make_file(64, 2);
    BufferedFile* f = open(path, p);
    // The file holds blocks 0 and 1 only, so there is nothing to read for block 2.
    EXPECT_EQ(lbfget(f, 2), nullptr);
    EXPECT_EQ(lbf_result(), LBF_IO);
    std::uint8_t* fresh = lbfnew(f, 2);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh[0], 0);
    // The immediate put is what makes the file grow from 128 to 192 bytes before anything is
    // flushed or closed.
    ASSERT_TRUE(lbfput(f, fresh, 1));
    EXPECT_EQ(file_bytes(path).size(), 3u * 64u);
    EXPECT_TRUE(lbfrelease(f, lbfget(f, 2)));
}

TEST_F(BufferedFileTest, BlockSizeLargerThanBuffersIsRefused) {
    BufferPool* p = pool(512, 4);
    // The size comes from the first two bytes of the file: 1024 does not fit a 512-byte buffer.
    EXPECT_EQ(open(make_file(1024, 2), p), nullptr);
    EXPECT_EQ(lbf_result(), LBF_BLOCK_SIZE);
    EXPECT_EQ(open(path("missing.dat"), p), nullptr);
    EXPECT_EQ(lbf_result(), LBF_IO);
}

TEST_F(BufferedFileTest, CloseWithAPinnedBufferFailsAndFreesTheRest) {
    BufferPool* p = pool(64, 4);
    // Opened without the fixture's helper, so TearDown does not close this file a second time.
    BufferedFile* f = lbfopen(make_file(64, 4).c_str(), p);
    std::uint8_t* pinned = lbfget(f, 1);
    ASSERT_NE(pinned, nullptr);
    ASSERT_TRUE(lbfrelease(f, lbfget(f, 2)));
    EXPECT_FALSE(lbfclose(f));
    EXPECT_EQ(lbf_result(), LBF_PINNED);
    int free_buffers = 0;
    // An owner of -1 marks a free buffer. Block 2's buffer and the two unused ones are free; the
    // pinned one keeps its owner.
    for (const PoolBuffer& b : p->buffers)
        free_buffers += b.owner == -1;
    EXPECT_EQ(free_buffers, 3);
    EXPECT_EQ(lbfget(f, 1), nullptr) << "a closed file is no longer registered";
    EXPECT_EQ(lbf_result(), LBF_NO_FILE);
}

TEST_F(BufferedFileTest, PoolGrowsAndShrinksAroundPinnedBuffers) {
    BufferPool* p = pool(64, 4);
    BufferedFile* f = open(make_file(64, 4), p);
    EXPECT_EQ(lbfaddbufs(p, 2), 2);
    EXPECT_EQ(p->buffers.size(), 6u);
    std::uint8_t* a = lbfget(f, 1);
    std::uint8_t* b = lbfget(f, 2);
    // Ten are asked for, but two of the six buffers are pinned, so four go. The pointers a and b
    // must stay valid, since both are released afterwards.
    EXPECT_EQ(lbfrmbufs(p, 10), 4);
    EXPECT_EQ(p->buffers.size(), 2u);
    EXPECT_TRUE(lbfrelease(f, a));
    EXPECT_TRUE(lbfrelease(f, b));
    // This pool was not made by lbfpool, so the calls do not know it and refuse it.
    BufferPool stranger;
    EXPECT_EQ(lbfaddbufs(&stranger, 1), 0);
    EXPECT_EQ(lbf_result(), LBF_NO_POOL);
    EXPECT_FALSE(lbffreepool(&stranger));
}

}  // namespace
}  // namespace tk::test
