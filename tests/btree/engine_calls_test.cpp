// The engine's public calls: argument rules, sharing of files, status numbers and reports.
#include <fcntl.h>
#include <sys/stat.h>

#include "btree/btree_fixture.h"

namespace tk::test {
namespace {

using EngineCalls = BtreeTest;

// Checks the engine's public calls from the caller's side: what they return, what cb_status
// records and what the failure report says. Nearly all tests start with cbinit, since the tree
// calls need a pool, and work on index files in the scratch folder. A pool must be ended with
// cbexit before another can be made; the fixture ends one that a test leaves open. Where the
// stored result matters, the file is read back after a close or flush and given to the checker.
TEST_F(EngineCalls, InitAppliesItsDefaultsAndRefusesASecondPool) {
    struct Case {
        std::int16_t count, size;
        int want_count, want_size;
    };
    // A count of 0 means the default of 5, while 2 and -3 are raised to the minimum of 4. A size
    // of 25 or less becomes 512, and 26 is the smallest of these that is kept.
    for (Case c : {Case{0, 0, 5, 512}, Case{2, 10, 4, 512}, Case{-3, 25, 4, 512},
                   Case{7, 26, 7, 26}, Case{64, 1024, 64, 1024}}) {
        ASSERT_TRUE(cbinit(c.count, c.size).ok());
        EXPECT_EQ(cbbufcnt(), c.want_count);
        EXPECT_EQ(cbbufsize(), c.want_size);
        EXPECT_FALSE(cbinit(5, 512).ok());
        EXPECT_EQ(report(),
                  "context: allocating buffer pool, function: cbinit\nbuffer pool error\n");
        // Without this the next round's cbinit would be refused as a second pool.
        ASSERT_TRUE(cbexit().ok());
        EXPECT_EQ(cbbufsize(), 0);
    }
}

TEST_F(EngineCalls, CallsWithoutAPoolFail) {
    std::string p = path("a.ndx");
    EXPECT_EQ(cbopen(p.c_str(), nullptr), nullptr);
    EXPECT_EQ(report(),
              "context: opening btree file for read/write, function: cbopen\nno buffer pool\n");
    EXPECT_EQ(cbcreate(p.c_str(), nullptr, 512), nullptr);
    EXPECT_EQ(report(), "context: creating new btree file, function: cbcreate\nno buffer pool\n");
    // The return value is a count, so 0 alone does not tell a failure; the status number does.
    EXPECT_EQ(cbaddbufs(2), 0);
    EXPECT_EQ(cb_status().error, 3);
    EXPECT_FALSE(cbexit().ok());
    EXPECT_EQ(report(), "context: releasing all resources, function: cbexit\nno buffer pool\n");
}

TEST_F(EngineCalls, CreateRoundsTheBlockSizeAndRefusesOneLargerThanTheBuffers) {
    ASSERT_TRUE(cbinit(0, 0).ok());
    std::string p = path("small.ndx");
    TreeHandle* h = cbcreate(p.c_str(), nullptr, 20);
    ASSERT_NE(h, nullptr) << report();
    std::string bytes = file_bytes(p);
    // The request for 20 bytes was raised to 37, and a new index is just its control block. The
    // file is read while the handle is still open, so cbcreate must have written that block
    // already.
    ASSERT_EQ(bytes.size(), 37u);
    EXPECT_EQ(bytes[0], 37);
    EXPECT_EQ(bytes[1], 0);
    IndexCheck empty = check_index_file(p, cb_default_compare);
    EXPECT_TRUE(empty.ok()) << empty.report();
    EXPECT_TRUE(cbclose(h).ok());

    // The pool was made with 512-byte buffers, which cannot hold a 1024-byte block.
    EXPECT_EQ(cbcreate(path("big.ndx").c_str(), nullptr, 1024), nullptr);
    EXPECT_EQ(report(),
              "context: making new control record, function: cbcreate\nbtree block size error\n");
    EXPECT_EQ(cbcreate(path("no/such/dir.ndx").c_str(), nullptr, 0), nullptr);
    EXPECT_EQ(cb_status().error, 1);
}

TEST_F(EngineCalls, OpenRefusesABlockSizeLargerThanTheBuffersAndBadParity) {
    ASSERT_TRUE(cbinit(0, 1024).ok());
    std::string p = path("t.ndx");
    TreeHandle* h = cbcreate(p.c_str(), nullptr, 1024);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(insert(h, "abc", 1).ok());
    ASSERT_TRUE(cbclose(h).ok());
    // The pool has to go before one with smaller buffers can take its place.
    ASSERT_TRUE(cbexit().ok());

    ASSERT_TRUE(cbinit(0, 512).ok());
    EXPECT_EQ(cbopen(p.c_str(), nullptr), nullptr);
    EXPECT_EQ(
        report(),
        "context: opening btree file for read/write, function: cbopen\nbtree block size error\n");
    ASSERT_TRUE(cbexit().ok());

    // Buffers are large enough again, so the open gets past the size test and reaches the parity
    // test.
    ASSERT_TRUE(cbinit(0, 1024).ok());
    std::string bytes = file_bytes(p);
    // Byte 24 is the low byte of the parity word; one flipped bit is enough to make it disagree
    // with the record.
    bytes[24] ^= 1;
    write_bytes(p, bytes);
    EXPECT_EQ(cbopen(p.c_str(), nullptr), nullptr);
    EXPECT_EQ(report(),
              "context: reading control record, function: cbopen\ncontrol record parity error\n");
    EXPECT_EQ(cbopen(path("missing.ndx").c_str(), nullptr), nullptr);
    EXPECT_EQ(cb_status().error, 2);
}

TEST_F(EngineCalls, KeyLengthLimitFollowsTheBufferSize) {
    ASSERT_TRUE(cbinit(0, 0).ok());
    TreeHandle* h = cbcreate(path("k.ndx").c_str(), nullptr, 0);
    ASSERT_NE(h, nullptr);
    ASSERT_FALSE(cbinit(0, 0).ok());  // leaves status numbers behind
    // The failed cbinit left known error and context numbers, so the next checks can tell an
    // untouched status from one that was set.
    CbStatus before = cb_status();
    std::string k485(485, 'x'), k484(484, 'y');
    // A refused key is reported through the return value only: the status keeps its old error and
    // context, and just the function number changes. The limit here is 512 - 28 = 484 bytes.
    EXPECT_EQ(insert(h, k485, 1).error, ERR_KEY_REFUSED);
    EXPECT_EQ(cb_status().error, before.error);
    EXPECT_EQ(cb_status().context, before.context);
    EXPECT_EQ(cb_status().function, 14);
    EXPECT_TRUE(insert(h, k484, 1).ok()) << report();
    // The same longest key with another item is a different pair, and the index must stay valid
    // with both.
    EXPECT_TRUE(insert(h, k484, 2).ok()) << report();
    EXPECT_TRUE(cbclose(h).ok());
    IndexCheck check = check_index_file(path("k.ndx"), cb_default_compare);
    EXPECT_TRUE(check.ok()) << check.report();
    EXPECT_EQ(check.pairs.size(), 2u);
}

TEST_F(EngineCalls, KeysTooLongForASmallBlockAreRefused) {
    ASSERT_TRUE(cbinit(0, 0).ok());
    TreeHandle* h = cbcreate(path("k.ndx").c_str(), nullptr, 64);
    // The limit follows the smaller block here: 64 - 28 = 36 bytes, although the pool's buffers
    // are 512 bytes long.
    EXPECT_EQ(insert(h, std::string(37, 'x'), 1).error, ERR_KEY_REFUSED);
    EXPECT_TRUE(insert(h, std::string(36, 'x'), 1).ok());
}

TEST_F(EngineCalls, TwoHandlesOnOnePathShareTheFile) {
    ASSERT_TRUE(cbinit(0, 0).ok());
    std::string p = path("shared.ndx");
    TreeHandle* first = cbcreate(p.c_str(), nullptr, 0);
    ASSERT_NE(first, nullptr);
    TreeHandle* second = cbopen(p.c_str(), nullptr);
    ASSERT_NE(second, nullptr) << report();
    EXPECT_EQ(cbcreate(p.c_str(), nullptr, 0), nullptr) << "an open path is not emptied";
    ASSERT_TRUE(insert(first, "one", 1).ok());
    // Duplicates are allowed by default in the helper, so this fails because the whole pair
    // exists, not just the key.
    ASSERT_FALSE(insert(second, "one", 1).ok()) << "the second handle sees the first's insertion";
    EXPECT_EQ(report(),
              "context: inserting key into node, function: cbinsert\nduplicate key/item pair\n");
    // Closing one handle must leave the shared file open for the other.
    ASSERT_TRUE(cbclose(first).ok());
    ASSERT_TRUE(insert(second, "two", 2).ok()) << report();
    // The checker reads the file, not the pool, so the insertions have to be flushed first.
    ASSERT_TRUE(cbflush(second).ok());
    IndexCheck check = check_index_file(p, cb_default_compare);
    ASSERT_TRUE(check.ok()) << check.report();
    EXPECT_EQ(check.pairs, (std::vector<IndexPair>{{"one", 1}, {"two", 2}}));
    // A handle that was already closed is recognised and refused with a status.
    EXPECT_FALSE(cbclose(first).ok());
    EXPECT_EQ(report(), "context: validating arguments, function: cbclose\ninvalid tree pointer\n");
    EXPECT_TRUE(cbexit().ok()) << "closes the second handle";
    EXPECT_FALSE(cbflush(second).ok());
}

TEST_F(EngineCalls, BuffersAreAddedAndRemovedDownToFour) {
    ASSERT_TRUE(cbinit(6, 0).ok());
    EXPECT_EQ(cbaddbufs(3), 3);
    EXPECT_EQ(cbbufcnt(), 9);
    EXPECT_EQ(cb_status().function, 21);
    // Nine buffers less the minimum of four leaves five to remove, however many are asked for. At
    // four, the next call removes none.
    EXPECT_EQ(cbrmbufs(20), 5);
    EXPECT_EQ(cbbufcnt(), 4);
    EXPECT_EQ(cbrmbufs(1), 0);
}

TEST_F(EngineCalls, ReportNamesEveryNumberAndUnknownOnes) {
    EXPECT_EQ(
        cb_failure_report(49, 5, 10),
        "context: flushing btree to disk, function: cbflush\nerror flushing blocks to disk\n");
    // Each number is one past the highest known: contexts end at 50, functions at 26 and errors at
    // 22.
    EXPECT_EQ(cb_failure_report(51, 27, 23),
              "context: Unknown cbt context number, function: Unknown cbt function number\n"
              "Unknown cbt error number\n");
    EXPECT_STREQ(cb_context_name(-1), "Unknown cbt context number");
    EXPECT_STREQ(cb_context_name(42), "re-syncronizing parent and child nodes");
    EXPECT_STREQ(cb_context_name(50), "positioning to mark in index");
    EXPECT_STREQ(cb_function_name(26), "cbblksize");
    EXPECT_STREQ(cb_function_name(0), "no function set");
    EXPECT_STREQ(cb_error_name(22), "no mark in index");
    EXPECT_STREQ(cb_error_name(0), "no error");
}

}  // namespace
}  // namespace tk::test

namespace tk::test {
namespace {

using EngineCalls = BtreeTest;

// The modification time of a file in nanoseconds; -1 when it cannot be read.
long long modified_at(const std::string& p) {
    // The word struct is needed because a function named stat exists too and hides the type's
    // name.
    struct stat st;
    if (::stat(p.c_str(), &st) != 0) return -1;
    return st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

TEST_F(EngineCalls, ATreeOpenedAndClosedWithoutAChangeIsNotWrittenAtAll) {
    ASSERT_TRUE(cbinit(0, 0).ok());
    const std::string p = path("names.ndx");
    TreeHandle* h = cbcreate(p.c_str(), nullptr, 512);
    ASSERT_NE(h, nullptr) << report();
    for (int i = 0; i < 200; ++i) {
        const std::string key = "FILE" + std::to_string(i) + ".ZIP";
        ASSERT_TRUE(cbinsert(h, key.data(), static_cast<std::int16_t>(key.size()), i, 1).ok());
    }
    ASSERT_TRUE(cbclose(h).ok());
    // Access and modification time, both far in the past, so that even one write would move the
    // modification time visibly.
    const timespec old_times[2] = {{700000000, 0}, {700000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), old_times, 0), 0);
    // Taken after the times are set; comparing bytes alone would miss a rewrite with the same
    // contents, which is why the time is compared too.
    const std::string before = file_bytes(p);

    h = cbopen(p.c_str(), nullptr);
    ASSERT_NE(h, nullptr) << report();
    // An explicit flush with nothing changed must not write either.
    EXPECT_TRUE(cbflush(h).ok());
    EXPECT_TRUE(cbclose(h).ok());
    EXPECT_EQ(file_bytes(p), before);
    EXPECT_EQ(modified_at(p), 700000000LL * 1000000000LL);

    // A change is written, control block and all.
    h = cbopen(p.c_str(), nullptr);
    ASSERT_NE(h, nullptr) << report();
    // Item 999 lies outside the 0 to 199 used above, and 7 is the length of the key.
    ASSERT_TRUE(cbinsert(h, "NEW.ZIP", 7, 999, 1).ok());
    EXPECT_TRUE(cbclose(h).ok());
    EXPECT_NE(file_bytes(p), before);
    IndexCheck after = check_index_file(p, cb_default_compare);
    EXPECT_TRUE(after.ok()) << after.report();
    EXPECT_TRUE(cbexit().ok());
}

}  // namespace
}  // namespace tk::test
