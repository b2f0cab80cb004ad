/*
 * Implements the public calls that start and end the engine, create, open, flush and close trees,
 * insert pairs and resize the buffer pool. The calls share one engine state holding the pool, the
 * registered handles and files, and the status numbers of the last failure. Handles opened on the
 * same path share a TreeFile, whose open_count decides when the underlying file is opened and
 * closed. cbinit has to succeed before a tree can be created or opened, and cbexit closes what is
 * still open before it frees the pool. Inserts are checked here and then passed on to
 * bt::insert_pair.
 */
#include "btree/cbtree.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "btree/engine_state.h"
#include "btree/insert.h"
#include "btree/little_endian.h"
#include "host/files/raw_file.h"

namespace tk {

// The state is built on the first call, so it is ready whichever entry point runs first.
EngineState& engine() {
    static EngineState state;
    return state;
}

CbStatus cb_status() {
    return engine().status;
}

namespace bt {

// Leaves status.function alone: begin_call has already set it for the public call in progress.
CbResult fail(CbError error, int context) {
    engine().status.error = error;
    engine().status.context = context;
    return {error};
}

// Compares addresses only and never reads through the pointer, so cbexit can ask about a file that
// close_tree may already have destroyed.
bool file_registered(const TreeFile* tree) {
    const auto& files = engine().files;
    return tree && std::any_of(files.begin(), files.end(),
                               [tree](const auto& f) { return f.get() == tree; });
}

}  // namespace bt

namespace {

using bt::fail;

constexpr int kMinBuffers = 4;
constexpr int kDefaultBuffers = 5;
constexpr int kDefaultSize = 512;
// A smaller buffer size is replaced by kDefaultSize, not raised to this value: cbinit turns 20
// into 512.
constexpr int kMinBufferSize = 26;
// cbcreate raises a smaller nonzero size to this value, while cbopen refuses a file whose stored
// size is below it.
constexpr int kMinBlockSize = 37;

// With clear false, the error and context of an earlier failure stay in place, so those numbers
// alone do not show that the present call failed; its return value does.
void begin_call(int function, bool clear) {
    CbStatus& s = engine().status;
    s.function = function;
    if (clear) s.error = s.context = 0;
}

// Keeps the numbers of the first failure of a call that goes on after failing.
class FirstFailure {
  public:
    // The status is copied because a later failing step overwrites the engine's numbers.
    void note() {
        if (!failed_) first_ = engine().status;
        failed_ = true;
    }
    // Puts the first failure's numbers back over those of later ones; with no failure noted the
    // status is left untouched.
    CbResult result() {
        if (!failed_) return {};
        engine().status.error = first_.error;
        engine().status.context = first_.context;
        return {static_cast<CbError>(first_.error)};
    }

  private:
    bool failed_ = false;
    CbStatus first_;
};

template <class T>
void erase_entry(std::vector<std::unique_ptr<T>>& list, const T* p) {
    // Erasing destroys the object, so p dangles afterwards; callers that still need a handle's
    // tree copy that pointer first.
    list.erase(
        std::remove_if(list.begin(), list.end(), [p](const auto& e) { return e.get() == p; }),
        list.end());
}

bool handle_registered(const TreeHandle* h) {
    const auto& handles = engine().handles;
    return h &&
           std::any_of(handles.begin(), handles.end(), [h](const auto& e) { return e.get() == h; });
}

// The handle must be found before h->tree may be read, so the order of the two tests matters.
CbResult validate(const TreeHandle* h) {
    if (!handle_registered(h)) return fail(ERR_TREE_PTR, CTX_VALIDATE);
    if (!bt::file_registered(h->tree)) return fail(ERR_CONTROL_PTR, CTX_VALIDATE);
    return {};
}

// The TreeFile registered under exactly this path, or a new one.
TreeFile* tree_file_for(const char* path) {
    auto& files = engine().files;
    for (auto& f : files) {
        if (f->path == path) return f.get();
    }
    try {
        auto f = std::make_unique<TreeFile>();
        f->path = path;
        files.push_back(std::move(f));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return files.back().get();
}

TreeHandle* new_handle(TreeFile* tree, CompareFn compare) {
    try {
        auto h = std::make_unique<TreeHandle>();
        h->tree = tree;
        h->compare = compare ? compare : cb_default_compare;
        engine().handles.push_back(std::move(h));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return engine().handles.back().get();
}

// Undoes a failed open or create: the handle, and the file unless another handle has it.
TreeHandle* undo_open(TreeFile* tree, TreeHandle* handle) {
    if (handle) erase_entry(engine().handles, handle);
    // open_count rises only once an open or create has fully succeeded, so zero here means that no
    // other handle relies on the file.
    if (tree && tree->open_count == 0) {
        // The open is the failure reported; nothing was written through this file.
        if (tree->file) (void)lbfclose(tree->file);
        erase_entry(engine().files, tree);
    }
    return nullptr;
}

// Creates the file holding just its block size, as the buffered-file layer reads it.
CbResult create_empty_file(const char* path, std::int16_t block_size) {
    int fd = host::raw_create(path);
    if (fd < 0) return fail(ERR_CREATE, CTX_CREATE);
    std::uint8_t head[2];
    // lbfopen reads these two bytes low byte first, so a size of 512 has to be stored as 0, 2.
    bt::put16(head, block_size);
    bool written = host::raw_write(fd, head, 2) == 2;
    // Closed even after a failed write, so the descriptor is not leaked.
    bool closed = host::raw_close(fd);
    if (!written || !closed) return fail(ERR_PUT_BLOCK, CTX_CREATE);
    return {};
}

CbResult flush_tree(TreeHandle* h) {
    FirstFailure first;
    TreeFile& tree = *h->tree;
    if (!lbfflush(tree.file)) {
        (void)fail(ERR_FLUSH, CTX_FLUSH);
        first.note();
    }
    // The control block is attempted even when the flush failed; the flush's numbers are still the
    // ones reported.
    if (!bt::write_control(tree).ok()) first.note();
    return first.result();
}

CbResult close_tree(TreeHandle* h) {
    if (const CbResult valid = validate(h); !valid.ok()) return valid;
    // A failed flush returns with the handle still registered and open_count unchanged, so the
    // caller can try the close again.
    if (const CbResult flushed = flush_tree(h); !flushed.ok()) return flushed;
    TreeFile* tree = h->tree;
    erase_entry(engine().handles, h);
    if (--tree->open_count > 0) return {};
    CbResult rc;
    // The TreeFile goes whether or not this succeeds, as lbfclose drops its own entry even when it
    // reports a failure.
    if (!lbfclose(tree->file)) rc = fail(ERR_CLOSE_FILE, CTX_CLOSE_FILE);
    erase_entry(engine().files, tree);
    return rc;
}

}  // namespace

CbResult cbinit(std::int16_t buffer_count, std::int16_t buffer_size) {
    begin_call(FN_CBINIT, false);
    EngineState& e = engine();
    if (e.pool) return fail(ERR_POOL, CTX_ALLOC_POOL);
    // Zero asks for the default of 5, while 1 to 3 and negative counts become 4.
    int count = buffer_count == 0 ? kDefaultBuffers : std::max<int>(buffer_count, kMinBuffers);
    int size = buffer_size < kMinBufferSize ? kDefaultSize : buffer_size;
    e.pool = lbfpool(size, count);
    if (!e.pool) return fail(ERR_MEMORY, CTX_ALLOC_POOL);
    e.pool_size = static_cast<std::int16_t>(size);
    e.pool_count = static_cast<std::int16_t>(count);
    return {};
}

CbResult cbexit() {
    begin_call(FN_CBEXIT, true);
    EngineState& e = engine();
    if (!e.pool) return fail(ERR_NO_POOL, CTX_RELEASE_ALL);
    FirstFailure first;
    while (!e.handles.empty()) {
        TreeHandle* h = e.handles.front().get();
        // Read before the close, which may destroy the handle.
        TreeFile* tree = h->tree;
        if (!close_tree(h).ok()) {
            first.note();
            // A handle whose close failed leaves the registry all the same; its file
            // goes with the last handle on it.
            if (handle_registered(h)) {
                // Without this the same handle would stay at the front and the loop would never
                // end.
                erase_entry(e.handles, h);
                if (bt::file_registered(tree) && --tree->open_count <= 0) {
                    // The close's failure is the one reported.
                    (void)lbfclose(tree->file);
                    erase_entry(e.files, tree);
                }
            }
        }
    }
    // The pool goes last because lbfclose needs a registered pool to write a file's dirty buffers.
    if (!lbffreepool(e.pool)) {
        (void)fail(ERR_POOL, CTX_RELEASE_POOL);
        first.note();
    }
    e.pool = nullptr;
    e.pool_size = e.pool_count = 0;
    return first.result();
}

TreeHandle* cbcreate(const char* path, CompareFn compare, std::int16_t block_size) {
    begin_call(FN_CBCREATE, true);
    EngineState& e = engine();
    if (!e.pool) return fail(ERR_NO_POOL, CTX_CREATE), nullptr;
    int size = block_size == 0 ? kDefaultSize : std::max<int>(block_size, kMinBlockSize);
    if (e.pool_size < size) return fail(ERR_BLOCK_SIZE, CTX_MAKE_CONTROL), nullptr;
    if (!path) return fail(ERR_CREATE, CTX_CREATE), nullptr;
    TreeFile* tree = tree_file_for(path);
    if (!tree) return fail(ERR_MEMORY, CTX_ALLOC_CONTROL), nullptr;
    // Emptying a file that other handles are using would pull the tree from under them.
    if (tree->open_count > 0) return fail(ERR_CREATE, CTX_CREATE), nullptr;
    // Both registry entries are made before the file is created, so running out of memory for them
    // leaves the disk untouched.
    TreeHandle* h = new_handle(tree, compare);
    if (!h) return fail(ERR_MEMORY, CTX_ALLOC_TREE), undo_open(tree, nullptr);
    if (!create_empty_file(path, static_cast<std::int16_t>(size)).ok()) return undo_open(tree, h);
    tree->file = lbfopen(path, e.pool);
    if (!tree->file) return fail(ERR_OPEN, CTX_OPEN), undo_open(tree, h);
    if (!bt::make_control(*tree, static_cast<std::int16_t>(size)).ok()) {
        // Only the context is replaced; the error number set by the deeper call stays.
        engine().status.context = CTX_MAKE_CONTROL;
        return undo_open(tree, h);
    }
    ++tree->open_count;
    return h;
}

TreeHandle* cbopen(const char* path, CompareFn compare) {
    begin_call(FN_CBOPEN, true);
    EngineState& e = engine();
    if (!e.pool) return fail(ERR_NO_POOL, CTX_OPEN), nullptr;
    if (!path) return fail(ERR_OPEN, CTX_OPEN), nullptr;
    TreeFile* tree = tree_file_for(path);
    if (!tree) return fail(ERR_MEMORY, CTX_ALLOC_CONTROL), nullptr;
    TreeHandle* h = new_handle(tree, compare);
    if (!h) return fail(ERR_MEMORY, CTX_ALLOC_TREE), undo_open(tree, nullptr);
    // Later handles reuse the open file and the control data already read by the first.
    if (tree->open_count == 0) {
        tree->file = lbfopen(path, e.pool);
        if (!tree->file) {
            (void)fail(lbf_result() == LBF_BLOCK_SIZE ? ERR_BLOCK_SIZE : ERR_OPEN, CTX_OPEN);
            return undo_open(tree, h);
        }
        if (tree->file->block_size < kMinBlockSize) {
            (void)fail(ERR_BLOCK_SIZE, CTX_OPEN);
            return undo_open(tree, h);
        }
        if (!bt::read_control(*tree).ok()) {
            engine().status.context = CTX_READ_CONTROL;
            return undo_open(tree, h);
        }
    }
    ++tree->open_count;
    return h;
}

CbResult cbclose(TreeHandle* tree) {
    begin_call(FN_CBCLOSE, true);
    return close_tree(tree);
}

CbResult cbflush(TreeHandle* tree) {
    begin_call(FN_CBFLUSH, true);
    if (const CbResult valid = validate(tree); !valid.ok()) return valid;
    return flush_tree(tree);
}

CbResult cbinsert(TreeHandle* tree, const void* key, std::int16_t key_len, std::int32_t item,
                  std::int16_t duplicates) {
    begin_call(FN_CBINSERT, false);
    if (const CbResult valid = validate(tree); !valid.ok()) return valid;
    // Keys that could not be stored are refused without touching the status numbers.
    int limit = std::min(engine().pool_size, tree->tree->control.block_size);
    // A null key is accepted only with length zero. The limit comes from the smaller of the pool's
    // buffer size and the tree's block size.
    if (key_len < 0 || key_len > bt::max_key_len(limit) || (!key && key_len > 0))
        return {ERR_KEY_REFUSED};
    return bt::insert_pair(*tree, static_cast<const std::uint8_t*>(key), key_len, item,
                           duplicates != 0);
}

int cbbufsize() {
    begin_call(FN_CBBUFSIZE, false);
    return engine().pool_size;
}

int cbbufcnt() {
    begin_call(FN_CBBUFCNT, false);
    return engine().pool_count;
}

int cbaddbufs(int count) {
    begin_call(FN_CBADDBUFS, false);
    EngineState& e = engine();
    if (!e.pool) return fail(ERR_NO_POOL, CTX_ALLOC_POOL), 0;
    // The pool may grow by only part of the request; the buffers gained are kept and counted
    // although the error is set.
    int added = lbfaddbufs(e.pool, count);
    if (added < count) (void)fail(ERR_MEMORY, CTX_ALLOC_POOL);
    e.pool_count = static_cast<std::int16_t>(e.pool_count + added);
    return added;
}

int cbrmbufs(int count) {
    begin_call(FN_CBRMBUFS, false);
    EngineState& e = engine();
    if (!e.pool) return fail(ERR_NO_POOL, CTX_ALLOC_POOL), 0;
    // At least 4 buffers are kept: with 5 in the pool, a request for 3 removes 1. Fewer may go
    // when the rest are pinned or cannot be written back, hence the count returned.
    count = std::max(0, std::min(count, e.pool_count - kMinBuffers));
    int removed = lbfrmbufs(e.pool, count);
    e.pool_count = static_cast<std::int16_t>(e.pool_count - removed);
    return removed;
}

}  // namespace tk
