// State of the B-tree engine for the run: the pool, the registries of open index files and
// handles, and the three status numbers.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "btree/buffered_file.h"
#include "btree/cbtree.h"
#include "btree/control_record.h"

namespace tk {

// Function numbers (which public call was made).
enum CbFunction : int {
    FN_CBINIT = 1,
    FN_CBEXIT = 2,
    FN_CBCLOSE = 3,
    FN_CBCREATE = 4,
    FN_CBFLUSH = 5,
    FN_CBOPEN = 6,
    FN_CBINSERT = 14,
    FN_CBBUFCNT = 21,
    FN_CBBUFSIZE = 22,
    FN_CBADDBUFS = 23,
    FN_CBRMBUFS = 24,
};

// Context numbers (what the engine was doing).
enum CbContext : int {
    CTX_CREATE = 1,
    CTX_OPEN = 2,
    CTX_RELEASE_ALL = 3,
    CTX_ALLOC_POOL = 4,
    CTX_RELEASE_POOL = 5,
    CTX_ALLOC_CONTROL = 6,
    CTX_READ_CONTROL = 7,
    CTX_WRITE_CONTROL = 8,
    CTX_MAKE_CONTROL = 9,
    CTX_VALIDATE = 10,
    CTX_ALLOC_TREE = 11,
    CTX_RELEASE_TREE = 12,
    CTX_CLOSE_FILE = 18,
    CTX_INSERT_NODE = 21,
    CTX_FIRST_NODE = 22,
    CTX_NEW_BLOCK = 23,
    CTX_LOW_PATH = 24,
    CTX_SHIFT_RIGHT = 28,
    CTX_SHIFT_LEFT = 29,
    CTX_SUBTREE = 30,
    CTX_LEFTMOST_LEAF = 31,
    CTX_FIX_LEFT = 33,
    CTX_MOVE_RIGHT = 34,
    CTX_LOW_KEY_RIGHT = 36,
    CTX_NEW_ROOT = 38,
    CTX_RIGHT_SIBLING = 39,
    CTX_RESYNC = 42,
    CTX_FLUSH = 49,
};

// One open index file, shared by every handle open on its path.
struct TreeFile {
    ControlRecord control;
    std::int16_t open_count = 0;
    BufferedFile* file = nullptr;
    std::string path;
};

struct TreePosition {
    std::int16_t state;
    std::int32_t block;
    std::int16_t index;
};

struct TreeHandle {
    TreeFile* tree = nullptr;
    CompareFn compare = nullptr;
    TreePosition current{-2, -1, -1};
    TreePosition mark{-1, -1, -1};
};

struct EngineState {
    BufferPool* pool = nullptr;
    std::int16_t pool_size = 0;
    std::int16_t pool_count = 0;
    std::vector<std::unique_ptr<TreeFile>> files;
    std::vector<std::unique_ptr<TreeHandle>> handles;
    CbStatus status;
};

EngineState& engine();

namespace bt {

// Records error and context and gives the failure. Its result may be dropped where the
// caller gives null or a count instead.
CbResult fail(CbError error, int context);
[[nodiscard]] bool file_registered(const TreeFile* tree);

}  // namespace bt
}  // namespace tk
