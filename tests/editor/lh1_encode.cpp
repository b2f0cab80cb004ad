/*
 * Packs text into -lh1- data and wraps packed members in an archive. lh1_encode searches the bytes
 * already passed for the longest match and codes either a length symbol with a position or a
 * literal symbol. Tree turns a symbol into bits and may change shape afterwards, so the symbols of
 * a member must go through one Tree in text order. Their bits collect in one BitWriter, whose
 * finish() comes last. lh1_archive then builds each header around the packed result.
 */
#include "editor/lh1_encode.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "archive/walkers.h"
#include "host/little_endian.h"

namespace tk::test {

namespace {

constexpr int WINDOW = 4096, LONGEST = 60, SHORTEST = 3;
// Symbols 0 to 255 are literal bytes, 256 to 313 the lengths 3 to 60. Nodes stay in rising order
// of count with siblings side by side, which puts the root last, at 626.
constexpr int LEAVES = 314, NODES = 2 * LEAVES - 1, ROOT = NODES - 1;

class BitWriter {
  public:
    void put(unsigned value, int bits) {
        while (bits-- > 0) {
            byte_ = (byte_ << 1) | ((value >> bits) & 1u);
            if (++count_ == 8) {
                out += static_cast<char>(byte_);
                byte_ = 0;
                count_ = 0;
            }
        }
    }
    std::string finish() {
        // Zero bits fill up the last byte: with 3 bits pending, 5 are added.
        if (count_ > 0) put(0, 8 - count_);
        return out;
    }
    std::string out;

  private:
    unsigned byte_ = 0;
    int count_ = 0;
};

// The adaptive tree as the reader keeps it, walked from a leaf up to give its code.
struct Tree {
    std::array<unsigned, NODES + 1> freq{};
    // For an inner node this is the first of its two adjacent children, for a leaf its symbol +
    // NODES. parent takes either kind of value as its index.
    std::array<int, NODES> son{};
    std::array<int, NODES + LEAVES> parent{};

    Tree() {
        for (int i = 0; i < LEAVES; ++i) {
            freq[i] = 1;
            son[i] = i + NODES;
            parent[i + NODES] = i;
        }
        for (int i = 0, j = LEAVES; j <= ROOT; i += 2, ++j) {
            freq[j] = freq[i] + freq[i + 1];
            son[j] = i;
            parent[i] = parent[i + 1] = j;
        }
        // A count above the real ones stops the scan in update() at the root, and the root's
        // parent 0 ends the climb.
        freq[NODES] = 0xFFFF;
        parent[ROOT] = 0;
    }

    // The path is gathered from leaf to root and written in reverse. The tree may change only
    // after the code is out, because a reader adjusts its own after decoding the symbol.
    void put(BitWriter& w, int symbol) {
        std::vector<unsigned> path;
        for (int k = parent[symbol + NODES]; k != ROOT; k = parent[k])
            path.push_back(static_cast<unsigned>(k - son[parent[k]]));
        for (auto it = path.rbegin(); it != path.rend(); ++it)
            w.put(*it, 1);
        update(symbol);
    }

    void rebuild() {
        int j = 0;
        for (int i = 0; i < NODES; ++i)
            if (son[i] >= NODES) {
                // Rounding up keeps a leaf's count at 1 or more: 1 stays 1, 5 becomes 3. The
                // leaves close up at the front in their old order, so they remain sorted.
                freq[j] = (freq[i] + 1) / 2;
                son[j++] = son[i];
            }
        for (int i = 0, n = LEAVES; n < NODES; i += 2, ++n) {
            const unsigned f = freq[i] + freq[i + 1];
            int k = n;
            // The sum is larger than either child's count, so the new node lands behind both and
            // the child indexes already stored stay valid.
            while (k > 0 && f < freq[k - 1])
                --k;
            for (int m = n; m > k; --m) {
                freq[m] = freq[m - 1];
                son[m] = son[m - 1];
            }
            freq[k] = f;
            son[k] = i;
        }
        for (int i = 0; i < NODES; ++i) {
            if (son[i] >= NODES)
                parent[son[i]] = i;
            else
                parent[son[i]] = parent[son[i] + 1] = i;
        }
    }

    void update(int symbol) {
        if (freq[ROOT] == 0x8000) rebuild();
        for (int c = parent[symbol + NODES]; c != 0; c = parent[c]) {
            const unsigned k = ++freq[c];
            if (k <= freq[c + 1]) continue;
            // One swap with the furthest node of smaller count restores the order. In a fresh
            // tree, leaf 5 rising to 2 trades places with node 313, the last with count 1, and the
            // climb goes on from there.
            int l = c + 1;
            while (k > freq[l + 1])
                ++l;
            std::swap(freq[c], freq[l]);
            const int i = son[c], j = son[l];
            son[c] = j;
            son[l] = i;
            parent[i] = l;
            if (i < NODES) parent[i + 1] = l;
            parent[j] = c;
            if (j < NODES) parent[j + 1] = c;
            c = l;
        }
    }
};

// The fixed code of a position's upper six bits: lengths 3 to 8 for 1, 3, 8, 12, 24 and 16
// values, codes counted up from 0 and moved up by one at each longer length.
void put_position(BitWriter& w, unsigned position) {
    const unsigned upper = position >> 6;
    constexpr int values[] = {1, 3, 8, 12, 24, 16};
    unsigned code = 0, first = 0;
    for (int k = 0; k < 6; ++k) {
        // Position 320 has upper bits 5: the 3-bit and 4-bit groups cover 0 to 3, the 5-bit codes
        // start at 10 for value 4, so 11 is written as 01011, then six zero bits.
        const int bits = k + 3;
        if (upper < first + static_cast<unsigned>(values[k])) {
            w.put(code + (upper - first), bits);
            break;
        }
        code = (code + static_cast<unsigned>(values[k])) << 1;
        first += static_cast<unsigned>(values[k]);
    }
    w.put(position & 0x3F, 6);
}

}  // namespace

std::string lh1_encode(std::string_view text) {
    // The blanks the window starts with come before the text.
    const int lead = WINDOW - LONGEST;
    const std::string all = std::string(static_cast<std::size_t>(lead), ' ') + std::string(text);
    const int end = static_cast<int>(all.size());
    BitWriter w;
    Tree tree;
    // The earlier places of each byte, nearest first: prev[i] is the last one before i.
    std::vector<int> prev(all.size(), -1);
    std::array<int, 256> last;
    last.fill(-1);
    int indexed = 0;
    auto index_to = [&](int to) {
        for (; indexed < to; ++indexed) {
            const unsigned char c =
                static_cast<unsigned char>(all[static_cast<std::size_t>(indexed)]);
            prev[static_cast<std::size_t>(indexed)] = last[c];
            last[c] = indexed;
        }
    };
    for (int at = lead; at < end;) {
        // Only places before the current one are indexed, including those a match skipped, so a
        // distance is at least 1.
        index_to(at);
        int best = 0, best_distance = 0;
        const int longest = std::min(LONGEST, end - at);
        const unsigned char first = static_cast<unsigned char>(all[static_cast<std::size_t>(at)]);
        for (int p = last[first]; p >= 0 && at - p <= lead; p = prev[static_cast<std::size_t>(p)]) {
            int n = 0;
            // A match may run into the bytes it produces: "aaaa" becomes a literal and a length of
            // 3 at distance 1.
            while (n < longest &&
                   all[static_cast<std::size_t>(p + n)] == all[static_cast<std::size_t>(at + n)])
                ++n;
            if (n > best) {
                best = n;
                best_distance = at - p;
                if (n == longest) break;
            }
        }
        if (best >= SHORTEST) {
            tree.put(w, 256 + best - SHORTEST);
            put_position(w, static_cast<unsigned>(best_distance - 1));
            at += best;
        } else {
            tree.put(w, static_cast<unsigned char>(all[static_cast<std::size_t>(at)]));
            ++at;
        }
    }
    return w.finish();
}

std::string lh1_archive(const std::vector<std::pair<std::string, std::string>>& members) {
    std::string a;
    for (const auto& [name, text] : members) {
        const std::string packed = lh1_encode(text);
        std::string h(22, '\0');
        h.replace(2, 5, "-lh1-");
        host::put_u32(h, 7, static_cast<std::uint32_t>(packed.size()));
        host::put_u32(h, 11, static_cast<std::uint32_t>(text.size()));
        host::put_u16(h, 15, 0x6000);                                                // 12:00
        host::put_u16(h, 17, static_cast<std::uint16_t>((15 << 9) | (3 << 5) | 1));  // 1995-03-01
        host::put_u8(h, 19, 0x20);
        host::put_u8(h, 21, static_cast<std::uint8_t>(name.size()));
        h += name;
        std::string crc(2, '\0');
        host::put_u16(crc, 0, archive_detail::crc16(text));
        h += crc;
        // Size and checksum cover everything after these two bytes, so name and CRC must already
        // be in place. "A.TXT" gives 27; names up to 233 bytes fit.
        host::put_u8(h, 0, static_cast<std::uint8_t>(h.size() - 2));
        unsigned sum = 0;
        for (std::size_t i = 2; i < h.size(); ++i)
            sum += static_cast<unsigned char>(h[i]);
        host::put_u8(h, 1, static_cast<std::uint8_t>(sum));
        a += h + packed;
    }
    // A zero where the next header size would stand ends the archive.
    return a + std::string(1, '\0');
}

}  // namespace tk::test
