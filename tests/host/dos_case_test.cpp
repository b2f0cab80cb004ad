/*
 * Checks case folding that touches ASCII letters only, on single bytes, key codes and strings. The
 * C library serves as the reference for all 256 byte values, which holds while the process is in
 * the "C" locale.
 */
#include "host/files/dos_case.h"

#include <gtest/gtest.h>

#include <cctype>

namespace tk::host {
namespace {

// Every byte folds as the C library folds it in the "C" locale: A-Z and a-z only.
TEST(DosCase, BytesFoldAsTheCLocaleFoldsThem) {
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        // Where char is signed, 0xE9 would be negative; the cast brings it back to the 0 to 255
        // range that std::toupper returns.
        EXPECT_EQ(static_cast<unsigned char>(to_upper(c)), std::toupper(b)) << b;
        EXPECT_EQ(static_cast<unsigned char>(to_lower(c)), std::tolower(b)) << b;
        EXPECT_EQ(upper_key(b), std::toupper(b)) << b;
        EXPECT_EQ(lower_key(b), std::tolower(b)) << b;
    }
}

TEST(DosCase, ExtendedKeysAndNegativeCodesStayAsTheyAre) {
    // 0x100 + 'a' is 0x161: folding by the low byte alone would turn it into 0x141, a different
    // key.
    for (int key : {-1, -128, 0x100 + 'a', 0x100 + 'A', 0x147, 0x173, 0x186})
        EXPECT_EQ(upper_key(key), key) << key;
    for (int key : {-1, -128, 0x100 + 'a', 0x100 + 'A', 0x147, 0x173, 0x186})
        EXPECT_EQ(lower_key(key), key) << key;
}

TEST(DosCase, Strings) {
    // '[' follows 'Z' and '`' comes before 'a', so a range that is one too wide shows here.
    EXPECT_EQ(upper_ascii("files.bbs \x84\xE9[_`"), "FILES.BBS \x84\xE9[_`");
    EXPECT_EQ(lower_ascii("FILES.BBS \x8E\x90[_`"), "files.bbs \x8E\x90[_`");

    struct Case {
        const char* text;
        const char* prefix;
        bool starts;
        bool equal;
    };
    const Case cases[] = {
        {"Tarn-Kel.CFG", "tarn-kel", true, false},
        {"BEGIN tarn-kel", "begin", true, false},
        {"beg", "begin", false, false},
        {".Cfg", ".cfg", true, true},
        {"on", "ON", true, true},
        {"", "", true, true},
        {"x", "", true, false},
        {"[", "{", false, false},  // only letters fold
        {"\x84", "\x8E", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(starts_with_ignore_case(c.text, c.prefix), c.starts) << c.text << " " << c.prefix;
        EXPECT_EQ(equal_ignore_case(c.text, c.prefix), c.equal) << c.text << " " << c.prefix;
    }
}

}  // namespace
}  // namespace tk::host
