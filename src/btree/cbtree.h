// The B-tree index engine: public calls. Every call records its function number; a failing
// call leaves the context and error numbers describing the failure (cb_status()).
#pragma once
#include <cstdint>

namespace tk {

// Key order of a tree: must return -1, 0 or 1.
using CompareFn = int (*)(const std::uint8_t* a, int len_a, const std::uint8_t* b, int len_b);

struct TreeHandle;

// Error numbers (what failed).
enum CbError : int {
    ERR_NONE = 0,
    ERR_CREATE = 1,
    ERR_OPEN = 2,
    ERR_NO_POOL = 3,
    ERR_POOL = 4,
    ERR_MEMORY = 5,
    ERR_GET_BLOCK = 6,
    ERR_GET_EMPTY = 7,
    ERR_PUT_BLOCK = 8,
    ERR_RELEASE_BLOCK = 9,
    ERR_FLUSH = 10,
    ERR_CLOSE_FILE = 11,
    ERR_PARITY = 12,
    ERR_BLOCK_SIZE = 13,
    ERR_CONTROL_PTR = 14,
    ERR_TREE_PTR = 15,
    ERR_DUP_KEY = 17,
    ERR_DUP_PAIR = 18,
    ERR_CORRUPT = 20,
    // Not one of the engine's numbers: cbinsert refused a key no tree could hold, leaving
    // the status numbers as they were.
    ERR_KEY_REFUSED = -1,
};

// What a call that only succeeds or fails came to: the error number of its failure (its
// context is in cb_status()), ERR_NONE when it was done.
struct CbResult {
    CbError error = ERR_NONE;
    [[nodiscard]] bool ok() const { return error == ERR_NONE; }
};

[[nodiscard]] CbResult cbinit(std::int16_t buffer_count, std::int16_t buffer_size);
[[nodiscard]] CbResult cbexit();
// A new or opened tree; null when it could not be had (the status numbers say why).
[[nodiscard]] TreeHandle* cbcreate(const char* path, CompareFn compare, std::int16_t block_size);
[[nodiscard]] TreeHandle* cbopen(const char* path, CompareFn compare);
[[nodiscard]] CbResult cbclose(TreeHandle* tree);
[[nodiscard]] CbResult cbflush(TreeHandle* tree);
[[nodiscard]] CbResult cbinsert(TreeHandle* tree, const void* key, std::int16_t key_len,
                                std::int32_t item, std::int16_t duplicates);
// The pool's buffer size and count; the buffers added or removed.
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
