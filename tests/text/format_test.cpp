/*
 * Checks msg_format, which expands ^ placeholders and bracketed sections of a message text in
 * place and returns a message number. Most tests go through the format helper, which lends
 * msg_format a writable buffer and hands back both status and text, so a failed call can also be
 * checked for what it leaves behind. Arguments travel as untyped pointers, and the letter in the
 * placeholder decides how the value behind one is read. The clock tests fix the moment and the
 * time zone before formatting, since their output depends on both.
 */
#include "text/format.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "host/clock.h"
#include "test_support/host_env.h"

namespace tk {
namespace {

struct Formatted {
    int status;  // the message number of the failure, 0 when done
    std::string text;
};

// Texts longer than MSG_MAX_TEXT are cut here, before msg_format sees them. std::string::copy
// writes no terminator, so the zero fill of the buffer is what ends the string.
Formatted format(const std::string& text, MsgArgs args = {}) {
    char buffer[MSG_MAX_TEXT + 2] = {};
    text.copy(buffer, MSG_MAX_TEXT);
    const int status = static_cast<int>(msg_format(buffer, args));
    return {status, buffer};
}

TEST(MsgFormat, TextsInsideAndOutsideSections) {
    const char* first = "A:\\OLD.TXT";
    const char* second = "B:\\NEW.TXT";
    const char* path = "C:\\FILES\\X.ZIP";
    struct Case {
        const char* text;
        std::vector<const void*> args;
        const char* expected;
    };
    // In ^01A065, 01 is the argument number, A the type, 0 the option and 65 the field width. A
    // null pointer ends the arguments, so {nullptr, second} leaves ^02 empty too. A placeholder
    // that yields nothing between two blanks takes one of them along, and a section goes as a
    // whole when its placeholder has no argument. Brackets with no placeholder inside, as in [x],
    // are plain text. Option 1 shows an empty string as one blank and keeps trailing blanks, which
    // option 0 drops.
    const Case cases[] = {
        {"unable to rename file ^01A065 to ^02A065",
         {first, second},
         "unable to rename file A:\\OLD.TXT to B:\\NEW.TXT"},
        {"unable to rename file ^01A065 to ^02A065",
         {first},
         "unable to rename file A:\\OLD.TXT to "},
        {"unable to rename file ^01A065 to ^02A065",
         {nullptr, second},
         "unable to rename file to "},
        {"unable to open file ^01A065", {}, "unable to open file "},
        {"Read error [on file ^01A065]", {path}, "Read error on file C:\\FILES\\X.ZIP"},
        {"Read error [on file ^01A065]", {}, "Read error "},
        {"[^01A065 ]is not a directory", {path}, "C:\\FILES\\X.ZIP is not a directory"},
        {"[^01A065 ]is not a directory", {}, "is not a directory"},
        {"unable to locate file[ ^01A065]", {}, "unable to locate file"},
        {"Press ENTER to continue. [-Message ^01A005-]", {}, "Press ENTER to continue. "},
        {"a [b ^01A005] c", {}, "a c"},
        {"[x] ^01A005 [y]", {}, "[x] [y]"},
        {"[^01A006] called with the ]incorrect number",
         {"fn"},
         "fn called with the ]incorrect number"},
        // Literal pairs never open sections or placeholders and fold to one character.
        {"^^01A065 [[x]] ]] ^/", {path}, "^01A065 [x] ] ^/"},
        {"^^^01A065!", {path}, "^C:\\FILES\\X.ZIP!"},
        {"^^^01A065 [^^]", {}, "^ [^]"},
        // A placeholder cut off by the end of the text is left as it stands.
        {"end ^01A06", {path}, "end ^01A06"},
        {"end ^", {}, "end ^"},
        // The argument is taken as it is, never as further placeholders.
        {"x ^01A065 y", {"^01A065"}, "x ^01A065 y"},
        {"^01A065", {""}, ""},
        {"^01A165|", {""}, " |"},
        {"^01A165|", {"ab  "}, "ab  |"},
        {"^01A065|", {"ab  "}, "ab|"},
        {"^01a003", {"abcd"}, "***"},
        {"^01P006^02R110|", {"x", "y"}, "|"},
        // A caret that ends an argument does not hide the missing placeholder after it, and
        // an argument's carets are its own: "^^" in it is no literal pair.
        {"^01A010^02A010 end", {"x^"}, "x^ end"},
        {"^01A010^02A010 end", {"x^^"}, "x^^ end"},
    };
    for (const Case& c : cases) {
        const Formatted f = format(c.text, std::span<const void* const>(c.args));
        EXPECT_EQ(f.status, 0) << c.text;
        EXPECT_EQ(f.text, c.expected) << c.text;
    }
}

// The path is five characters over its field of 65, and the whole field turns to asterisks instead
// of showing a cut path.
TEST(MsgFormat, LongTextArgumentBecomesAsterisks) {
    const std::string path(70, 'p');
    EXPECT_EQ(format("^01A065", {path.c_str()}).text, std::string(65, '*'));
}

TEST(MsgFormat, Numbers) {
    // The compiler can't check these types through const void*: the D, H and B placeholders are
    // given 16-bit values, L 32-bit ones.
    const std::int16_t seven = 7, minus42 = -42, all_ones = -1, five = 5, hex_ab = 0xAB;
    const std::int32_t big = 123456789, negative = -123456;
    struct Case {
        const char* text;
        const void* arg;
        const char* expected;
    };
    // A value too wide for its field becomes asterisks: -1 read as unsigned is 65535, five digits,
    // so ^01D104 gives four asterisks. The sign counts towards the width, so -42 under ^01D605 is
    // -0042. ^01B020 puts four zeros before the sixteen ones of -1, which shows that the value is
    // not sign-extended.
    const Case cases[] = {
        {"^01D505", &seven, "    7"},    {"^01D105", &seven, "7"},
        {"^01D705", &seven, "00007"},    {"^01D605", &minus42, "-0042"},
        {"^01D405", &minus42, "  -42"},  {"^01D005", &minus42, "-42"},
        {"^01D105", &all_ones, "65535"}, {"^01D005", &all_ones, "-1"},
        {"^01D104", &all_ones, "****"},  {"^01L010", &big, "123456789"},
        {"^01L508", &big, "********"},   {"^01L610", &negative, "-000123456"},
        {"^01H004", &hex_ab, "00ab"},    {"^01H104", &hex_ab, "  ab"},
        {"^01H001", &hex_ab, "*"},       {"^01B008", &five, "00000101"},
        {"^01BF02", &five, "01"},        {"^01B020", &all_ones, "00001111111111111111"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format(c.text, {c.arg}).text, c.expected) << c.text;
    }
    const std::int16_t area = 7;
    EXPECT_EQ(format("***** ^01A016 total files in area ^02D505", {"1,234", &area}).text,
              "***** 1,234 total files in area     7");
}

// 2026-11-03 14:27:39 UTC: hour, minute, second, day and month all differ, so a field taken
// for another, or a month counted from 0, shows.
constexpr std::time_t kClockMoment = 1793716059;

TEST(MsgFormat, ClockPlaceholder) {
    const test::ScopedTimeZone utc("UTC0");
    const host::ScopedClock clock(kClockMoment);
    // T prints the clock, so this value never shows, but an argument has to be present: without
    // one the last check expects nothing between the angle brackets.
    const int dummy = 0;
    const Formatted full = format("<^01T022>", {&dummy});
    ASSERT_EQ(full.status, 0);
    EXPECT_THAT(full.text, testing::MatchesRegex("<[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{4}:[0-9]{2}>"));
    EXPECT_EQ(full.text, "<2026/11/03 1427:39>");
    EXPECT_THAT(format("<^01T110>", {&dummy}).text, testing::MatchesRegex("<[0-9]{4}:[0-9]{2}>"));
    EXPECT_EQ(format("<^01T110>", {&dummy}).text, "<1427:39>");
    EXPECT_EQ(format("<^01T104>", {&dummy}).text.size(), 2u + 4u);  // cut, no asterisks
    EXPECT_EQ(format("<^01T104>", {&dummy}).text, "<1427>");
    EXPECT_EQ(format("<^01T104>").text, "<>");
}

TEST(MsgFormat, ClockPlaceholderShowsLocalTime) {
    struct Case {
        const char* tz;
        const char* full;
        const char* time;
    };
    // POSIX zone strings count hours west of UTC, so EST5 turns 14:27 into 09:27, while XYZ-10
    // adds ten hours and reaches 00:27 on 4 November.
    const Case cases[] = {
        {"UTC0", "<2026/11/03 1427:39>", "<1427:39>"},
        {"EST5", "<2026/11/03 0927:39>", "<0927:39>"},
        {"XYZ-10", "<2026/11/04 0027:39>", "<0027:39>"},  // the local day is the next one
    };
    const host::ScopedClock clock(kClockMoment);
    const int dummy = 0;
    for (const Case& c : cases) {
        const test::ScopedTimeZone zone(c.tz);
        EXPECT_EQ(format("<^01T022>", {&dummy}).text, c.full) << c.tz;
        EXPECT_EQ(format("<^01T110>", {&dummy}).text, c.time) << c.tz;
    }
}

TEST(MsgFormat, InvalidPlaceholdersFailTheMessage) {
    // Several cases sit right beside values that other tests accept: A081 after A080, T023 after
    // T022, P005 before P006, BG08 after BF02. The last two have an x where a digit belongs.
    const char* cases[] = {"^00A065", "^01C065", "^01A000", "^01A265", "^01A081", "^01BG08",
                           "^01B033", "^01D805", "^01D011", "^01H201", "^01H009", "^01P005",
                           "^01P106", "^01R281", "^01T023", "^0xA065", "^01A0x5"};
    const char* path = "p";
    for (const char* text : cases) {
        // The valid ^01A005 in front is expanded before the bad placeholder is met, so the text
        // left behind has p in its place and the bad one unchanged.
        const std::string t = std::string("ok ^01A005 then ") + text;
        const Formatted f = format(t, {path});
        EXPECT_EQ(f.status, FMT_INVALID_PLACEHOLDER) << text;
        EXPECT_EQ(f.text, std::string("ok p then ") + text) << "left as far as it got";
    }
}

TEST(MsgFormat, TextTooLong) {
    const std::string arg(80, 'x');
    // The limit applies to the expanded text: 200 dots and a placeholder of seven characters make
    // 207, but the argument brings them to 280.
    std::string text(200, '.');
    text += "^01A080";
    EXPECT_EQ(format(text, {arg.c_str()}).status, FMT_TOO_LONG);
    text = std::string(160, '.') + "^01A080";  // exactly 240 characters
    const Formatted ok = format(text, {arg.c_str()});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.text.size(), 240u);
}

TEST(MsgFormat, UnbalancedBracket) {
    // [[ is a literal pair, so the bracket before cd is the one left open. In the second text ]]
    // is a pair as well and closes nothing.
    const Formatted f = format("[[ab [cd ^^", {});
    EXPECT_EQ(f.status, FMT_UNBALANCED);
    EXPECT_EQ(f.text, "[[ab [cd ^^") << "literal pairs are not folded";
    EXPECT_EQ(format("x [y ]] z").status, FMT_UNBALANCED);
}

TEST(MsgFormatDeathTest, NullTextIsAsserted) {
    // EXPECT_EXIT runs the call in a child process and matches its exit code and stderr. The
    // pattern accepts any line number, so moving the assertion doesn't break the test.
    EXPECT_EXIT((void)msg_format(nullptr, {}), testing::ExitedWithCode(3),
                "Assertion failed: str != NULL, file ml_csf, line [0-9]+");
}

}  // namespace
}  // namespace tk
