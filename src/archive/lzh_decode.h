// The static-Huffman LZ77 of LHA's -lh5-, -lh6- and -lh7-, ZOO's lh5 and ARJ's methods 1 to
// 3: blocks of a code-length table, a literal/length table and a distance table, then that
// many codes. The formats differ only in the window and the distance table's size.
//
// The decoder reads from memory and writes to memory, and stops at the declared length: a
// stream that ends early, a table that is not a prefix code, or a distance before the start
// of the output fails.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tk {

struct LzhParams {
    int distance_codes;  // NP: 14 for lh5, 16 for lh6, 17 for lh7 and ARJ
    int distance_bits;   // PBIT: 4 for lh5, 5 for the others
};

constexpr LzhParams LZH_LH5{14, 4};
constexpr LzhParams LZH_LH6{16, 5};
constexpr LzhParams LZH_LH7{17, 5};
constexpr LzhParams LZH_ARJ{17, 5};

// `length` bytes decoded from `packed` into `out`; false when the stream is damaged.
[[nodiscard]] bool lzh_decode(std::string_view packed, std::size_t length, const LzhParams& params,
                              std::string& out);

// ARJ's method 4 ("fastest"): no tables; a length and a distance each as a unary prefix of
// 1 bits that widens the field after it (lengths from 0 up to 7 bits, distances from 9 up
// to 13), a length of 0 for a literal byte. The same bounds as lzh_decode.
[[nodiscard]] bool arj_fastest_decode(std::string_view packed, std::size_t length,
                                      std::string& out);

// LHarc 1.x's -lh1- (lh1_decode.cpp): a 4 KiB window that starts filled with blanks, an
// adaptive Huffman code for literals and the lengths 3 to 60, a fixed code for the upper six
// bits of a position. The same bounds as lzh_decode (a match may reach into the blanks
// before the first byte, as the format's writers use them).
bool lh1_decode(std::string_view packed, std::size_t length, std::string& out);

}  // namespace tk
