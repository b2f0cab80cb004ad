#include "listgen/line_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tk::listgen {
namespace {

using namespace std::string_literals;

struct Case {
    std::string in;
    std::string out;
};

TEST(StripCodes, RemovesEachCodeWithItsBytes) {
    const std::vector<Case> cases = {
        {"\026\001\016Word", "Word"},
        {"a\tb\r\n", "a\tb\r\n"},
        {"\026\001\020\037x", "x"},  // attribute 0x10 takes one byte more
        {"\026\003x", "x"},          // 0x16 0x02..0x07: two bytes
        {"\026\010abx", "x"},        // 0x16 0x08: four bytes
        {"\026\177x", "\177x"},      // 0x16 and anything else: one byte
        {"\006Ax", "x"},
        {"\031ABx", "x"},
        {"ab\017Ccd", "ab"},  // 0x0F C, D, F, S cut the text
        {"ab\017S", "ab"},
        {"a\017Rhidden\tb", "a\tb"},  // 0x0F R runs to the next control character
        {"\017U12x", "2x"},
        {"\017V12345x", "x"},
        {"\017Zx", "x"},
        {"\020Bzx", "x"},  // 0x10 B, L, Q, X: three bytes
        {"\020Sx", "x"},   // other 0x10 codes: two bytes
        {"a\001\002b", "ab"},
        {"tail\026\001", "tail"},  // codes running off the end
        {"\200\315\177", "\200\315\177"},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        strip_codes(text);
        EXPECT_EQ(text, c.out) << "input: " << testing::PrintToString(c.in);
    }
}

TEST(StripEscapes, DropsSequencesAndMapsBoxCharacters) {
    const std::vector<Case> cases = {
        {"\x1B[1;33mWord", "Word"},
        {"\xCD\xCD\xCD", "---"},
        {"\xC9\xBA\xBB\xC8\xBC", "+|+++"},
        {"\xC4", "\xC4"},  // not one of the mapped characters
        {"\x1B=a\x1B>b\x1B<c", "abc"},
        {"\x1B#8x", "x"},  // up to the first letter or digit
        {"\0337x", "x"},
        {"\x1B[", ""},  // the end stops the search
        {"ab\x1B[12;", "ab"},
        {"jklmnopqrstuvwx", "jklmnopqrstuvwx"},  // letters stay while the mode is off
    };
    for (const auto& c : cases) {
        EscapeStripper stripper;
        std::string text = c.in;
        stripper.strip(text);
        EXPECT_EQ(text, c.out) << "input: " << testing::PrintToString(c.in);
    }
}

TEST(StripEscapes, LineDrawingModeHoldsAcrossTexts) {
    EscapeStripper stripper;
    std::string first = "a\x1B(0qqx";
    stripper.strip(first);
    EXPECT_EQ(first, "a--|");
    EXPECT_TRUE(stripper.line_drawing());

    std::string second = "jklmnopqrstuvwx\xCD";
    stripper.strip(second);
    EXPECT_EQ(second, "+++++-----++++|\xCD");

    std::string third = "q\x1B(Bq";
    stripper.strip(third);
    EXPECT_EQ(third, "-q");
    EXPECT_FALSE(stripper.line_drawing());
}

TEST(GroupNumber, RightAlignedInFourteenWithCommas) {
    EXPECT_EQ(group_number(0), "             0");
    EXPECT_EQ(group_number(999), "           999");
    EXPECT_EQ(group_number(1234), "         1,234");
    EXPECT_EQ(group_number(1234567), "     1,234,567");
    EXPECT_EQ(group_number(4294967295u), " 4,294,967,295");
    EXPECT_EQ(group_number(1234567890123ull), "1,234,567,890,123");
}

TEST(CentreLine, PadsShortTextsOnly) {
    EXPECT_EQ(centre_line("0123456789", 80), std::string(35, ' ') + "0123456789");
    EXPECT_EQ(centre_line("abc", 8), "  abc");
    EXPECT_EQ(centre_line("abcdefgh", 8), "abcdefgh");
    EXPECT_EQ(centre_line("ab", 200), std::string(67, ' ') + "ab");  // width at most 136
}

TEST(BreakAtBlank, FindsTheLastBlankWithinTheRoom) {
    struct BreakCase {
        std::string text;
        int room;
        int expected;
    };
    const std::vector<BreakCase> cases = {
        {"abcdefghijklmnopqrst", 8, 8},  // a long word is cut at the room
        {"short", 20, 5},
        {"hello world", 5, 5},  // the blank right after the room
        {"hello world", 8, 5},
        {" worl", 3, 3},  // position 0 is never a break
        {"", 10, 0},
        {"abc", 0, 0},
        {"a b c", 512, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(break_at_blank(c.text, c.room), c.expected) << c.text << " / " << c.room;
    }
}

TEST(BreakAtBlankDeathTest, RoomOutsideRangeIsAnInternalError) {
    EXPECT_EXIT(break_at_blank("text", -1), testing::ExitedWithCode(18), "");
    EXPECT_EXIT(break_at_blank("text", 513), testing::ExitedWithCode(18), "");
}

TEST(LevelFilter, DropsOrCutsForMarkersBelowTheLevel) {
    struct LevelCase {
        std::string text;
        int level;
        bool dropped;
        std::string after;
    };
    const std::vector<LevelCase> cases = {
        {"a\x10Tb", 3, true, "a\x10Tb"},         // twit marker below normal
        {"a\x10Sb", 3, false, "a\x10Sb"},        // sysop marker stays
        {"a\x10Nb", 3, false, "a\x10Nb"},        // the level itself is not below
        {"keep\x10LDgone", 3, false, "keep\n"},  // cut marker
        {"keep\x10LHmore", 3, false, "keep\x10LHmore"},
        {"\x10Lx\x10T", 3, true, "\x10Lx\x10T"},  // non-letter after L: go on
        {"\x10t\x10", 11, false, "\x10t\x10"},    // lower case is no marker
        {"none", 11, false, "none"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(level_filter(text, c.level), c.dropped) << testing::PrintToString(c.text);
        EXPECT_EQ(text, c.after) << testing::PrintToString(c.text);
    }
}

TEST(LevelFilter, KeptMarkerIsRemovedByStripCodes) {
    std::string text = "Sysop\x10S only";
    ASSERT_FALSE(level_filter(text, 3));
    strip_codes(text);
    EXPECT_EQ(text, "Sysop only");
}

TEST(LineFormatDeathTest, EmptyTextsAreRejected) {
    std::string empty;
    EscapeStripper stripper;
    EXPECT_EXIT(strip_codes(empty), testing::ExitedWithCode(3), "Assertion failed: !text.empty");
    EXPECT_EXIT(stripper.strip(empty), testing::ExitedWithCode(3), "Assertion failed");
    EXPECT_EXIT(centre_line("", 80), testing::ExitedWithCode(3), "Assertion failed");
}

}  // namespace
}  // namespace tk::listgen
