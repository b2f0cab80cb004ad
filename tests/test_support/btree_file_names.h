// Random 8.3 file names, the keys the files database puts into its name index.
#pragma once
#include <random>
#include <string>

namespace tk::test {

inline std::string random_file_name(std::mt19937& rng) {
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
    std::uniform_int_distribution<int> ch(0, sizeof chars - 2), base(1, 8), ext(0, 3);
    std::string n;
    for (int j = base(rng); j > 0; --j)
        n += chars[ch(rng)];
    int e = ext(rng);
    if (e > 0) n += '.';
    for (; e > 0; --e)
        n += chars[ch(rng)];
    return n;
}

}  // namespace tk::test
