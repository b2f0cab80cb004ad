/*
 * Decodes LZ77 streams, taking bits through Bits and copying matches from the output already
 * written, so no separate window is kept. lzh_decode reads three codes at the head of a block: the
 * first decodes the lengths of the second, and the third then takes over the first one's arrays,
 * so their order is fixed. make_table turns code lengths into a lookup table with a tree below it
 * for longer codes, which walk_tree follows. arj_fastest_decode needs no tables and builds its
 * numbers with unary_value.
 */
#include "archive/lzh_decode.h"

#include <array>
#include <cstdint>

namespace tk {

namespace {

constexpr int NC = 510;  // 256 literals and lengths 3 to 256
constexpr int NT = 19;   // code lengths of the code-length table
constexpr int TBIT = 5, CBIT = 9;
constexpr int NPT = 32;  // the larger of NT and any distance table
constexpr int THRESHOLD = 3;
constexpr int C_TABLE_BITS = 12, PT_TABLE_BITS = 8;
// fill() loads up to eight bytes ahead of use, so even a complete stream may count zeros past its
// end; hence the allowance.
constexpr std::size_t OVERRUN_MAX = 16;  // bytes read past the end of the stream, as zeros

class Bits {
  public:
    explicit Bits(std::string_view in) : in_(in) { fill(); }
    // The next 16 bits, not taken.
    unsigned peek16() const { return static_cast<unsigned>(buffer_ >> (count_ - 16)) & 0xFFFF; }
    void skip(int n) {
        count_ -= n;
        fill();
    }
    unsigned get(int n) {
        if (n == 0) return 0;
        const unsigned v = peek16() >> (16 - n);
        skip(n);
        return v;
    }
    bool overrun() const { return past_end_ > OVERRUN_MAX; }

  private:
    // Leaves 57 to 64 bits in the buffer, so peek16 has its 16 after every skip.
    void fill() {
        while (count_ <= 56) {
            unsigned char byte = 0;
            if (at_ < in_.size())
                byte = static_cast<unsigned char>(in_[at_++]);
            else
                ++past_end_;
            buffer_ = (buffer_ << 8) | byte;
            count_ += 8;
        }
    }
    std::string_view in_;
    std::size_t at_ = 0;
    std::uint64_t buffer_ = 0;
    int count_ = 0;  // bits in buffer_ not taken (the low ones are the newest)
    std::size_t past_end_ = 0;
};

struct Tables {
    std::array<std::uint8_t, NC> c_len{};
    std::array<std::uint16_t, 1 << C_TABLE_BITS> c_table{};
    std::array<std::uint8_t, NPT> pt_len{};
    std::array<std::uint16_t, 1 << PT_TABLE_BITS> pt_table{};
    // Tree links, shared by both tables. Nodes are numbered from nchar up: from 510 for literals,
    // and below 64 for the small codes, so building the distance table leaves the literal tree
    // intact.
    std::array<std::uint16_t, 2 * NC - 1> left{}, right{};
};

// The decoding table of a prefix code given by its code lengths; false when the lengths do
// not make one.
bool make_table(int nchar, const std::uint8_t* bitlen, int tablebits, std::uint16_t* table,
                Tables& t) {
    std::uint32_t count[17] = {}, weight[17] = {}, start[18] = {};
    for (int i = 0; i < nchar; ++i) {
        if (bitlen[i] > 16) return false;
        ++count[bitlen[i]];
    }
    for (int i = 1; i <= 16; ++i)
        start[i + 1] = start[i] + (count[i] << (16 - i));
    // A code of length n takes 65536 >> n of the 16-bit space, and together they must fill it
    // exactly: lengths 1, 2, 2 give 32768 + 16384 + 16384.
    if (start[17] != (1u << 16)) return false;
    const int jutbits = 16 - tablebits;
    // Short codes are rescaled to table slots: with 8 table bits, a length 2 code starting at
    // 32768 fills the 64 slots from 128. Longer ones stay on the 16-bit scale.
    for (int i = 1; i <= tablebits; ++i) {
        start[i] >>= jutbits;
        weight[i] = 1u << (tablebits - i);
    }
    for (int i = tablebits + 1; i <= 16; ++i)
        weight[i] = 1u << (16 - i);
    const std::uint32_t size = 1u << tablebits;
    // 0 marks a slot with no node yet; node numbers start at nchar, so none is 0.
    for (std::uint32_t i = start[tablebits + 1] >> jutbits; i < size; ++i)
        table[i] = 0;
    int avail = nchar;
    const std::uint32_t mask = 1u << (15 - tablebits);
    for (int ch = 0; ch < nchar; ++ch) {
        const int len = bitlen[ch];
        if (len == 0) continue;
        const std::uint32_t next = start[len] + weight[len];
        if (len <= tablebits) {
            if (next > size) return false;
            for (std::uint32_t i = start[len]; i < next; ++i)
                table[i] = static_cast<std::uint16_t>(ch);
        } else {
            // The code's top bits pick the slot, each further bit goes one level down, making
            // nodes on the way, and the last link gets the symbol.
            std::uint32_t k = start[len];
            if ((k >> jutbits) >= size) return false;
            std::uint16_t* p = &table[k >> jutbits];
            for (int i = len - tablebits; i > 0; --i) {
                if (*p == 0) {
                    if (avail >= 2 * NC - 1) return false;
                    t.right[avail] = t.left[avail] = 0;
                    *p = static_cast<std::uint16_t>(avail++);
                }
                if (*p >= 2 * NC - 1) return false;
                p = (k & mask) ? &t.right[*p] : &t.left[*p];
                k <<= 1;
            }
            *p = static_cast<std::uint16_t>(ch);
        }
        start[len] = next;
    }
    return true;
}

// Follows the tree below a table entry: `bit` is the first bit after the table's bits.
bool walk_tree(Tables& t, unsigned bits, unsigned bit, int limit, unsigned& code) {
    while (code >= static_cast<unsigned>(limit)) {
        // Values from `limit` up are nodes, not symbols; `bit` is 0 once all 16 peeked bits are
        // used.
        if (bit == 0 || code >= 2 * NC - 1) return false;
        code = (bits & bit) ? t.right[code] : t.left[code];
        bit >>= 1;
    }
    return true;
}

bool read_pt_len(Bits& in, Tables& t, int nn, int nbit, int special) {
    const int n = static_cast<int>(in.get(nbit));
    if (n == 0) {
        const unsigned c = in.get(nbit);
        if (c >= static_cast<unsigned>(nn)) return false;
        // A block with a single symbol: every slot gives it, and its length of 0 means that using
        // it takes no bits.
        t.pt_len.fill(0);
        t.pt_table.fill(static_cast<std::uint16_t>(c));
        return true;
    }
    if (n > nn) return false;
    int i = 0;
    while (i < n) {
        // Three bits give a length up to 6; 7 grows by one for each 1 bit that follows. 1110 is 7
        // and 11110 is 8, so c - 3 bits are taken, the closing 0 included.
        unsigned c = in.peek16() >> 13;
        if (c == 7) {
            for (unsigned mask = 1u << 12; in.peek16() & mask; mask >>= 1) {
                if (++c > 16) return false;
            }
        }
        in.skip(c < 7 ? 3 : static_cast<int>(c) - 3);
        t.pt_len[i++] = static_cast<std::uint8_t>(c);
        // After the third code-length entry, two bits tell how many zero lengths follow. The
        // distance table passes -1, which i never equals.
        if (i == special) {
            for (int zeros = static_cast<int>(in.get(2)); zeros > 0; --zeros) {
                if (i >= nn) return false;
                t.pt_len[i++] = 0;
            }
        }
    }
    while (i < nn)
        t.pt_len[i++] = 0;
    return make_table(nn, t.pt_len.data(), PT_TABLE_BITS, t.pt_table.data(), t);
}

bool read_c_len(Bits& in, Tables& t) {
    const int n = static_cast<int>(in.get(CBIT));
    if (n == 0) {
        const unsigned c = in.get(CBIT);
        if (c >= NC) return false;
        t.c_len.fill(0);
        t.c_table.fill(static_cast<std::uint16_t>(c));
        return true;
    }
    if (n > NC) return false;
    int i = 0;
    while (i < n) {
        const unsigned bits = in.peek16();
        unsigned c = t.pt_table[bits >> 8];
        if (!walk_tree(t, bits, 1u << 7, NT, c)) return false;
        in.skip(t.pt_len[c]);
        if (c <= 2) {
            // Symbols 0 to 2 are runs of unused codes: 1, 3 to 18, or 20 to 531 of them. Symbols
            // from 3 up are lengths from 1.
            int zeros = c == 0   ? 1
                        : c == 1 ? static_cast<int>(in.get(4)) + 3
                                 : static_cast<int>(in.get(CBIT)) + 20;
            for (; zeros > 0; --zeros) {
                if (i >= NC) return false;
                t.c_len[i++] = 0;
            }
        } else {
            t.c_len[i++] = static_cast<std::uint8_t>(c - 2);
        }
    }
    while (i < NC)
        t.c_len[i++] = 0;
    return make_table(NC, t.c_len.data(), C_TABLE_BITS, t.c_table.data(), t);
}

}  // namespace

bool lzh_decode(std::string_view packed, std::size_t length, const LzhParams& params,
                std::string& out) {
    out.clear();
    // pt_len has room for NPT lengths, and read_pt_len fills as many as it is told.
    if (params.distance_codes > NPT) return false;
    out.reserve(length);
    Bits in(packed);
    Tables t;
    unsigned block = 0;
    while (out.size() < length) {
        if (block == 0) {
            block = in.get(16);
            if (block == 0) return false;
            if (!read_pt_len(in, t, NT, TBIT, 3) || !read_c_len(in, t) ||
                !read_pt_len(in, t, params.distance_codes, params.distance_bits, -1))
                return false;
        }
        --block;
        // Without this, a short stream would go on decoding zeros up to the declared length.
        if (in.overrun()) return false;
        unsigned bits = in.peek16();
        unsigned c = t.c_table[bits >> 4];
        if (!walk_tree(t, bits, 1u << 3, NC, c)) return false;
        in.skip(t.c_len[c]);
        if (c < 256) {
            out += static_cast<char>(c);
            continue;
        }
        std::size_t match = c - 256 + THRESHOLD;
        bits = in.peek16();
        unsigned p = t.pt_table[bits >> 8];
        if (!walk_tree(t, bits, 1u << 7, params.distance_codes, p)) return false;
        in.skip(t.pt_len[p]);
        // p is the bit width of the distance less one, its top 1 bit implied: 0 gives distance 1,
        // 1 gives 2, and 5 reads four more bits for 17 to 32.
        if (p != 0) p = (1u << (p - 1)) + in.get(static_cast<int>(p) - 1);
        const std::size_t distance = static_cast<std::size_t>(p) + 1;
        if (distance > out.size()) return false;
        if (match > length - out.size()) match = length - out.size();
        // Byte by byte, because a match may overlap its own output: distance 1 repeats the last
        // byte.
        for (std::size_t from = out.size() - distance; match > 0; --match)
            out += out[from++];
    }
    return !in.overrun();
}

namespace {

// A value whose width grows by one for each 1 bit of its prefix, from `first` to `last` bits.
unsigned unary_value(Bits& in, int first, int last) {
    // `plus` sums the sizes of the narrower ranges, so the ranges follow on without overlap. From
    // 0 to 7 bits, 0 gives 0, 10 and one bit give 1 or 2, and seven 1 bits, with no closing 0,
    // give 127 to 254.
    unsigned plus = 0, power = 1u << first;
    int width = first;
    for (; width < last; ++width) {
        if (in.get(1) == 0) break;
        plus += power;
        power <<= 1;
    }
    return plus + in.get(width);
}

}  // namespace

bool arj_fastest_decode(std::string_view packed, std::size_t length, std::string& out) {
    out.clear();
    out.reserve(length);
    Bits in(packed);
    while (out.size() < length) {
        if (in.overrun()) return false;
        const unsigned c = unary_value(in, 0, 7);
        if (c == 0) {
            out += static_cast<char>(in.get(8));
            continue;
        }
        // c runs from 1 to 254 here, so a match is 3 to 256 bytes long.
        std::size_t match = c - 1 + THRESHOLD;
        const std::size_t distance = static_cast<std::size_t>(unary_value(in, 9, 13)) + 1;
        if (distance > out.size()) return false;
        if (match > length - out.size()) match = length - out.size();
        for (std::size_t from = out.size() - distance; match > 0; --match)
            out += out[from++];
    }
    return !in.overrun();
}

}  // namespace tk
