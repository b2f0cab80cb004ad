// A writer of LHarc 1.x's -lh1- for tests: greedy LZ77 matches over a 4 KiB window that
// starts filled with blanks, literals and lengths in the adaptive Huffman code, positions in
// the fixed code of their upper six bits. Its output is checked against lhasa.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tk::test {

std::string lh1_encode(std::string_view text);

// An LHarc archive of level-0 headers (header checksum, CRC-16), each member packed with
// -lh1-.
std::string lh1_archive(const std::vector<std::pair<std::string, std::string>>& members);

}  // namespace tk::test
