// The B-tree index engine: public calls. Every call records its function number; a failing
// call leaves the context and error numbers describing the failure (cb_status()).
#pragma once
#include <cstdint>

namespace tk {

// Key order of a tree: must return -1, 0 or 1.
using CompareFn = int (*)(const std::uint8_t* a, int len_a, const std::uint8_t* b, int len_b);

struct TreeHandle;

int cbinit(std::int16_t buffer_count, std::int16_t buffer_size);
int cbexit();
TreeHandle* cbcreate(const char* path, CompareFn compare, std::int16_t block_size);
TreeHandle* cbopen(const char* path, CompareFn compare);
int cbclose(TreeHandle* tree);
int cbflush(TreeHandle* tree);
int cbinsert(TreeHandle* tree, const void* key, std::int16_t key_len, std::int32_t item,
             std::int16_t duplicates);
int cbbufsize();
int cbbufcnt();
int cbaddbufs(int count);
int cbrmbufs(int count);

struct CbStatus {
    int function = 0;
    int context = 0;
    int error = 0;
};
CbStatus cb_status();

// Default key order: bytes unsigned with A-Z folded to a-z; a prefix sorts first.
int cb_default_compare(const std::uint8_t* a, int len_a, const std::uint8_t* b, int len_b);

}  // namespace tk
