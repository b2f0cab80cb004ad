/*
 * Converts the control record between memory and its fixed byte layout in block 0, and hands out
 * blocks for new nodes. Reading checks the parity before the record in the tree is replaced;
 * writing seals the record with a fresh parity first. Allocation changes the unused chain head and
 * last block number in memory only, so write_control must run afterwards for the file to learn of
 * them.
 */
#include "btree/control_record.h"

#include <algorithm>

#include "btree/engine_state.h"
#include "btree/little_endian.h"

namespace tk {

using bt::get16;
using bt::get32;
using bt::put16;
using bt::put32;

void encode_control(const ControlRecord& c, std::uint8_t* out) {
    put16(out + 0, c.block_size);
    put32(out + 2, c.root);
    put32(out + 6, c.last_block);
    put32(out + 10, c.first_leaf);
    put32(out + 14, c.last_leaf);
    put32(out + 18, c.unused_head);
    put16(out + 22, c.depth);
    put16(out + 24, c.parity);
}

ControlRecord decode_control(const std::uint8_t* in) {
    ControlRecord c;
    c.block_size = get16(in + 0);
    c.root = get32(in + 2);
    c.last_block = get32(in + 6);
    c.first_leaf = get32(in + 10);
    c.last_leaf = get32(in + 14);
    c.unused_head = get32(in + 18);
    c.depth = get16(in + 22);
    c.parity = static_cast<std::uint16_t>(get16(in + 24));
    return c;
}

// With block size 512, depth 1 and root, last block and both leaves all 1, the five ones fold to 1
// and the parity is 0x0201.
std::uint16_t control_parity(const std::uint8_t* encoded) {
    std::uint16_t x = 0;
    for (int off = 0; off < 24; off += 2)
        x ^= static_cast<std::uint16_t>(get16(encoded + off));
    return x;
}

namespace bt {

namespace {
void seal(ControlRecord& c) {
    std::uint8_t bytes[kControlSize];
    // The old parity encoded here does no harm, since the sum stops before offset 24.
    encode_control(c, bytes);
    c.parity = control_parity(bytes);
}
}  // namespace

CbResult read_control(TreeFile& tree) {
    if (!file_registered(&tree)) return fail(ERR_CONTROL_PTR, CTX_VALIDATE);
    std::uint8_t* p = lbfget(tree.file, 0);
    if (!p) return fail(ERR_GET_BLOCK, CTX_READ_CONTROL);
    if (control_parity(p) != static_cast<std::uint16_t>(get16(p + 24))) {
        (void)lbfrelease(tree.file, p);  // the parity is the failure reported
        return fail(ERR_PARITY, CTX_READ_CONTROL);
    }
    tree.control = decode_control(p);
    if (!lbfrelease(tree.file, p)) return fail(ERR_RELEASE_BLOCK, CTX_READ_CONTROL);
    return {};
}

CbResult write_control(TreeFile& tree) {
    if (!file_registered(&tree)) return fail(ERR_CONTROL_PTR, CTX_VALIDATE);
    std::uint8_t* p = lbfget(tree.file, 0);
    if (!p) return fail(ERR_GET_BLOCK, CTX_WRITE_CONTROL);
    seal(tree.control);
    std::uint8_t bytes[kControlSize];
    encode_control(tree.control, bytes);
    // A control block that says what the file holds already is not written again: a run
    // that changed nothing leaves the index file as it was, its time included.
    if (std::equal(bytes, bytes + kControlSize, p)) {
        if (!lbfrelease(tree.file, p)) return fail(ERR_RELEASE_BLOCK, CTX_WRITE_CONTROL);
        return {};
    }
    std::copy(bytes, bytes + kControlSize, p);
    if (!lbfput(tree.file, p, 1)) return fail(ERR_PUT_BLOCK, CTX_WRITE_CONTROL);
    return {};
}

CbResult make_control(TreeFile& tree, std::int16_t block_size) {
    if (!file_registered(&tree)) return fail(ERR_CONTROL_PTR, CTX_VALIDATE);
    // Root 0 marks a tree without nodes; the first insertion then makes the leaf.
    tree.control = ControlRecord{};
    tree.control.block_size = block_size;
    seal(tree.control);
    std::uint8_t* p = lbfnew(tree.file, 0);
    if (!p) return fail(ERR_GET_EMPTY, CTX_MAKE_CONTROL);
    encode_control(tree.control, p);
    if (!lbfput(tree.file, p, 1)) return fail(ERR_PUT_BLOCK, CTX_MAKE_CONTROL);
    return {};
}

std::uint8_t* get_unused_or_new_block(TreeFile& tree, std::int32_t& block) {
    ControlRecord& c = tree.control;
    if (c.unused_head > 0 && c.unused_head <= c.last_block) {
        std::uint8_t* p = lbfget(tree.file, c.unused_head);
        if (!p) return fail(ERR_GET_BLOCK, CTX_NEW_BLOCK), nullptr;
        block = c.unused_head;
        // Bytes 4 to 7 of an unused block link to the next one. The rest of the block keeps its
        // old content, so the caller must initialise it. A link out of range is caught by the next
        // call.
        c.unused_head = get32(p + 4);
        return p;
    }
    // Only 0 ends the chain; any other head reaching this point lies outside 1..last_block. The
    // INT32_MAX test keeps the addition below from overflowing.
    if (c.unused_head != 0 || c.last_block < 0 || c.last_block == INT32_MAX) {
        return fail(ERR_CORRUPT, CTX_NEW_BLOCK), nullptr;
    }
    std::int32_t next = c.last_block + 1;
    std::uint8_t* p = lbfnew(tree.file, next);
    if (!p) return fail(ERR_GET_EMPTY, CTX_NEW_BLOCK), nullptr;
    // Raised only once a buffer was had, so a failed lbfnew leaves the count alone.
    c.last_block = next;
    if (!lbfput(tree.file, p, 1)) return fail(ERR_PUT_BLOCK, CTX_NEW_BLOCK), nullptr;
    // The put gave up the buffer, so the block is fetched again to return it pinned, as a reused
    // one is.
    p = lbfget(tree.file, next);
    if (!p) return fail(ERR_GET_BLOCK, CTX_NEW_BLOCK), nullptr;
    block = next;
    return p;
}

}  // namespace bt
}  // namespace tk
