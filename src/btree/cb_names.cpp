/*
 * Turns the numeric context, function and error codes of the btree engine into text. Each code is
 * an index into its own table, and one bounds-checked lookup serves all three, giving a fixed
 * "Unknown" text for a number outside the table. Two ways out build on these names:
 * cb_failure_report returns a string for codes the caller supplies, and cb_print_failure passes on
 * those of the current cb_status().
 */
#include "btree/cb_names.h"

#include <array>

#include "btree/cbtree.h"
#include "term/diagnostics.h"

namespace tk {

namespace {

// The position is the function number: cbinit is 1, cbopen 6 and cbblksize 26. Inserting or
// reordering an entry renames every number after it.
constexpr std::array<const char*, 27> kFunctions = {
    "no function set", "cbinit",   "cbexit",     "cbclose",  "cbcreate",  "cbflush",
    "cbopen",          "cbhead",   "cbtail",     "cbnext",   "cbprev",    "cbcurr",
    "cbkey",           "cbkeylen", "cbinsert",   "cbdelete", "cbmodify",  "cbfind",
    "cbfinditem",      "cbmark",   "cbfindmark", "cbbufcnt", "cbbufsize", "cbaddbufs",
    "cbrmbufs",        "cbdepth",  "cbblksize",
};

// Indexed by error number, with 0 for no error. When adding a text, raise the array size too: too
// many texts do not compile, but too few leave null pointers at the end, which lookup would return
// as names.
constexpr std::array<const char*, 23> kErrors = {
    "no error",
    "cannot create a btree file",
    "cannot open a btree file",
    "no buffer pool",
    "buffer pool error",
    "out of memory",
    "error getting disk block",
    "error getting empty block",
    "error putting disk block",
    "error releasing disk block",
    "error flushing blocks to disk",
    "error closing LRU buffered file",
    "control record parity error",
    "btree block size error",
    "invalid control record pointer",
    "invalid tree pointer",
    "invalid block or index cursor",
    "duplicate key not allowed",
    "duplicate key/item pair",
    "tree has no index entries",
    "node in tree is corrupted",
    "key not found",
    "no mark in index",
};

// Indexed by context number, from 0 to 50; the texts say what the engine was doing, not what went
// wrong.
constexpr std::array<const char*, 51> kContexts = {
    "no context set",
    "creating new btree file",
    "opening btree file for read/write",
    "releasing all resources",
    "allocating buffer pool",
    "releasing buffer pool",
    "allocating control record",
    "reading control record",
    "writing control record",
    "making new control record",
    "validating arguments",
    "allocating a new tree",
    "releasing tree structure space",
    "getting item from leaf",
    "positioning to last leaf",
    "positioning to current leaf",
    "positioning to next key",
    "positioning to previous key",
    "physically closing file",
    "getting current key",
    "finding leaf containing key",
    "inserting key into node",
    "making first node in a tree",
    "getting unused or new empty block",
    "getting low path value",
    "deleting from empty tree",
    "deleting from unused block",
    "deleting key from node",
    "shifting keys to right sibling",
    "shifting keys to left sibling",
    "locating sub-tree containing key",
    "locating leaf at end of low path",
    "fixing right sibling pointer",
    "fixing left sibling pointer",
    "moving keys to right sibling",
    "moving keys to left sibling",
    "moving low path key to the right",
    "moving low path key to the left",
    "making new root node",
    "getting block number of right sibling",
    "getting block number of left sibling",
    "get key count from node",
    "re-syncronizing parent and child nodes",
    "swapping key in parent for new key",
    "checking for same parent",
    "checking node space",
    "removing unused keys in parent",
    "joining two nodes",
    "removing root node",
    "flushing btree to disk",
    "positioning to mark in index",
};

template <std::size_t N>
const char* lookup(const std::array<const char*, N>& table, int number, const char* unknown) {
    // N comes from the table's type, so the bound follows its size: for kErrors 22 gives "no mark
    // in index", while 23 and -1 give the unknown text. The result points to a string literal, so
    // callers must not free it and may keep it.
    return number >= 0 && static_cast<std::size_t>(number) < N ? table[number] : unknown;
}

}  // namespace

const char* cb_function_name(int number) {
    return lookup(kFunctions, number, "Unknown cbt function number");
}
const char* cb_context_name(int number) {
    return lookup(kContexts, number, "Unknown cbt context number");
}
const char* cb_error_name(int number) {
    return lookup(kErrors, number, "Unknown cbt error number");
}

// The three codes are plain ints, so swapped arguments compile and give a wrong report. For 2, 6,
// 2 the result is "context: opening btree file for read/write, function: cbopen", then "cannot
// open a btree file" on a second line, each ended by a newline.
std::string cb_failure_report(int context, int function, int error) {
    return std::string("context: ") + cb_context_name(context) +
           ", function: " + cb_function_name(function) + "\n" + cb_error_name(error) + "\n";
}

void cb_print_failure() {
    // Read once, so that the three names describe the same failure.
    CbStatus s = cb_status();
    tree_failure_report(cb_context_name(s.context), cb_function_name(s.function),
                        cb_error_name(s.error));
}

}  // namespace tk
