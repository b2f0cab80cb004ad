// LHarc 1.x's -lh1-: LZ77 over a 4 KiB window with an adaptive Huffman code for literals
// and match lengths and a fixed code for the upper six bits of a match position.
//
// The adaptive code is a tree of 314 leaves (256 literals and the lengths 3 to 60) kept in
// sibling order: after every symbol the counts on its path grow by one, and a node whose
// count passes the next one's changes places with the last node of the lower count. When
// the root's count reaches 0x8000 the counts are halved and the tree is built again. The
// window starts filled with blanks, so a match may reach before the first byte.
#include <array>
#include <cstdint>
#include <cstring>

#include "archive/lzh_decode.h"

namespace tk {

namespace {

constexpr unsigned WINDOW = 4096;
constexpr int THRESHOLD = 2;
constexpr int LONGEST = 60;
constexpr int LEAVES = 256 - THRESHOLD + LONGEST;  // 314
constexpr int NODES = 2 * LEAVES - 1;              // 627
constexpr int ROOT = NODES - 1;
constexpr unsigned MAX_FREQ = 0x8000;
constexpr std::size_t OVERRUN_MAX = 2;  // bytes past the end read as zeros (the last flush)

class BitReader {
  public:
    explicit BitReader(std::string_view in) : in_(in) {}
    unsigned bit() {
        if (count_ == 0) {
            if (at_ < in_.size())
                byte_ = static_cast<unsigned char>(in_[at_++]);
            else
                byte_ = 0, ++past_end_;
            count_ = 8;
        }
        --count_;
        return (byte_ >> count_) & 1u;
    }
    unsigned bits(int n) {
        unsigned v = 0;
        while (n-- > 0)
            v = (v << 1) | bit();
        return v;
    }
    bool overrun() const { return past_end_ > OVERRUN_MAX; }

  private:
    std::string_view in_;
    std::size_t at_ = 0;
    unsigned byte_ = 0;
    int count_ = 0;
    std::size_t past_end_ = 0;
};

// The fixed code of the position's upper six bits: from its first eight bits, the value
// and the code's length (1, 3, 8, 12, 24 and 16 values have codes of 3 to 8 bits, in
// order).
struct PositionTable {
    std::array<std::uint8_t, 256> upper{}, length{};
    constexpr PositionTable() {
        constexpr int values[] = {1, 3, 8, 12, 24, 16};
        unsigned index = 0, value = 0;
        for (int k = 0; k < 6; ++k) {
            const unsigned bits = static_cast<unsigned>(k) + 3;
            for (int v = 0; v < values[k]; ++v, ++value)
                for (unsigned n = 0; n < (256u >> bits); ++n, ++index) {
                    upper[index] = static_cast<std::uint8_t>(value);
                    length[index] = static_cast<std::uint8_t>(bits);
                }
        }
    }
};
constexpr PositionTable POSITION;

class AdaptiveTree {
  public:
    AdaptiveTree() {
        for (int i = 0; i < LEAVES; ++i) {
            freq_[i] = 1;
            son_[i] = i + NODES;
            parent_[i + NODES] = i;
        }
        for (int i = 0, j = LEAVES; j <= ROOT; i += 2, ++j) {
            freq_[j] = freq_[i] + freq_[i + 1];
            son_[j] = i;
            parent_[i] = parent_[i + 1] = j;
        }
        freq_[NODES] = 0xFFFF;  // a sentinel above every count
        parent_[ROOT] = 0;
    }

    // The next symbol (0 to 313); false past the end of the stream.
    bool decode(BitReader& in, int& symbol) {
        int c = son_[ROOT];
        while (c < NODES) {
            if (in.overrun()) return false;
            c = son_[c + static_cast<int>(in.bit())];
        }
        symbol = c - NODES;
        update(symbol);
        return true;
    }

  private:
    void rebuild() {
        // The leaves, halved, to the front; then the inner nodes again in sibling order.
        int j = 0;
        for (int i = 0; i < NODES; ++i)
            if (son_[i] >= NODES) {
                freq_[j] = (freq_[i] + 1) / 2;
                son_[j] = son_[i];
                ++j;
            }
        for (int i = 0, n = LEAVES; n < NODES; i += 2, ++n) {
            const unsigned f = freq_[i] + freq_[i + 1];
            int k = n - 1;
            while (f < freq_[k])
                --k;
            ++k;
            const std::size_t moved = static_cast<std::size_t>(n - k);
            std::memmove(&freq_[k + 1], &freq_[k], moved * sizeof freq_[0]);
            freq_[k] = f;
            std::memmove(&son_[k + 1], &son_[k], moved * sizeof son_[0]);
            son_[k] = i;
        }
        for (int i = 0; i < NODES; ++i) {
            const int k = son_[i];
            if (k >= NODES)
                parent_[k] = i;
            else
                parent_[k] = parent_[k + 1] = i;
        }
    }

    void update(int symbol) {
        if (freq_[ROOT] == MAX_FREQ) rebuild();
        int c = parent_[symbol + NODES];
        do {
            const unsigned k = ++freq_[c];
            int l = c + 1;
            if (k > freq_[l]) {
                while (k > freq_[++l]) {
                }
                --l;
                freq_[c] = freq_[l];
                freq_[l] = k;
                const int i = son_[c];
                parent_[i] = l;
                if (i < NODES) parent_[i + 1] = l;
                const int j = son_[l];
                son_[l] = i;
                parent_[j] = c;
                if (j < NODES) parent_[j + 1] = c;
                son_[c] = j;
                c = l;
            }
            c = parent_[c];
        } while (c != 0);
    }

    std::array<unsigned, NODES + 1> freq_{};
    std::array<int, NODES> son_{};
    std::array<int, NODES + LEAVES> parent_{};  // of the inner nodes, then of the leaves
};

}  // namespace

bool lh1_decode(std::string_view packed, std::size_t length, std::string& out) {
    out.clear();
    out.reserve(length);
    BitReader in(packed);
    AdaptiveTree tree;
    std::array<char, WINDOW> window;
    window.fill(' ');
    unsigned at = 0;
    auto put = [&](char c) {
        out += c;
        window[at] = c;
        at = (at + 1) & (WINDOW - 1);
    };
    while (out.size() < length) {
        int symbol = 0;
        if (!tree.decode(in, symbol)) return false;
        if (symbol < 256) {
            put(static_cast<char>(symbol));
            continue;
        }
        const unsigned first = in.bits(8);
        const unsigned rest = in.bits(POSITION.length[first] - 2);
        const unsigned low = ((first << (POSITION.length[first] - 2)) | rest) & 0x3F;
        const unsigned position = (unsigned{POSITION.upper[first]} << 6) | low;
        if (in.overrun()) return false;
        std::size_t match = static_cast<std::size_t>(symbol) - 255 + THRESHOLD;
        if (match > length - out.size()) match = length - out.size();
        for (unsigned from = (at - position - 1) & (WINDOW - 1); match > 0; --match) {
            put(window[from]);
            from = (from + 1) & (WINDOW - 1);
        }
    }
    return !in.overrun();
}

}  // namespace tk
