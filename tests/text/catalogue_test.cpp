/*
 * Checks the message catalogue from the raw table up to the screen. The first test examines the
 * stored entries, the next ones fetch texts by number, by key and by item, with and without
 * inserted arguments, and the later ones print through a RecordingDisplay and compare what it
 * collected. A lookup also sets the current text, which msg_current_text returns afterwards. The
 * last test runs calls that break a precondition and expects the process to end.
 */
#include "text/catalogue.h"
#include "term/msg_print.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "recording_display.h"
#include "text/catalogue_table.h"

namespace tk {
namespace {

TEST(Catalogue, EntriesAreWellFormedAndUnique) {
    const auto entries = catalogue_entries();
    // Adding or removing an entry means changing this count as well.
    EXPECT_EQ(entries.size(), 168u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string e = entries[i];
        // Fatal on purpose: the checks below index into the header and subtract its length, which
        // would wrap around for a shorter entry.
        ASSERT_GE(e.size(), MSG_HEADER_LENGTH) << e;
        EXPECT_TRUE(e[0] == '0' || e[0] == '3') << e;
        EXPECT_EQ(e[5], '0') << e;
        EXPECT_TRUE(e[6] == '0' || e[6] == '1') << e;
        EXPECT_LE(e.size() - MSG_HEADER_LENGTH, 240u) << e;
        // Comparing with the earlier entries covers every pair once. The keys alone must differ;
        // the rest of the header and the text may be equal.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(std::strncmp(entries[j], entries[i], MSG_KEY_LENGTH), 0) << e;
    }
}

TEST(Catalogue, MsgText) {
    const char* path = "C:\\FILES\\UPLOADS";
    EXPECT_STREQ(msg_text(0), "");
    // A number without an entry does not give null but the text 0FFFF, and so does -1. Number 0
    // gives an empty text.
    EXPECT_STREQ(msg_text(0x0035), "0FFFF");
    EXPECT_STREQ(msg_text(-1), "0FFFF");
    EXPECT_STREQ(msg_text(0x1431), "Warning, changes have been made. Quit or Save _");
    EXPECT_STREQ(msg_text(0x1420, {path}), "unable to open file C:\\FILES\\UPLOADS");
    EXPECT_STREQ(msg_text(0x1420), "unable to open file ");
    EXPECT_STREQ(msg_text(0x00CE), "Press ENTER to continue. ");
    EXPECT_STREQ(msg_text(0x00FF), "^^[[]]");
    EXPECT_STREQ(msg_text(0x00B2), "Sun^Mon^Tue^Wed^Thu^Fri^Sat^");
    // An argument that is too long is not cut off but replaced: 70 characters come back as 65
    // asterisks.
    const std::string too_long(70, 'x');
    EXPECT_STREQ(msg_text(0x1420, {too_long.c_str()}),
                 ("unable to open file " + std::string(65, '*')).c_str());
    EXPECT_STREQ(msg_exit_text(3), "Lost Carrier!");
    EXPECT_STREQ(msg_exit_text(23),
                 "Unable to locate filesbbs.dat - insure TARN environment is set properly");
    // Exit codes without a text give null here, unlike msg_text, so the result has to be tested
    // before it is used.
    EXPECT_EQ(msg_exit_text(0), nullptr);
    EXPECT_EQ(msg_exit_text(24), nullptr);
}

// Names, paths and descriptions inserted into an entry are data: brackets, carets and their
// pairs in them stay as they are, inside or outside the entry's own sections.
TEST(Catalogue, InsertedTextsStayLiteral) {
    const std::uint16_t area = 7;
    const char* const inserted[] = {"Games [new",
                                    "Tools ]] and [[ x",
                                    "[",
                                    "]",
                                    "[[",
                                    "]]",
                                    "a]b[",
                                    "^^x^",
                                    "^01A065",
                                    "[^01A065]",
                                    "^\xB1"
                                    "1A065"};
    for (const char* text : inserted) {
        const std::string t = text;
        // Arguments are passed as addresses: a number by pointer to a 16-bit variable, a text as
        // its own pointer. The entry decides how the number looks: 0x1497 shows 7 bare, 0x1498
        // pads it with blanks on the left.
        EXPECT_EQ(msg_text(0x1497, {&area, text}), "Download Area # 7 - " + t) << t;
        EXPECT_EQ(msg_text(0x1498, {&area, text}), "processing area     7 " + t) << t;
        EXPECT_EQ(msg_text(0x1424, {text}), "Read error on file " + t) << t;
        EXPECT_EQ(msg_text(0x1427, {text}), "unable to locate file " + t) << t;
        EXPECT_EQ(msg_text(0x1428, {text}), t + " is not a directory") << t;
        EXPECT_EQ(msg_text(0x1422, {text, text}), "unable to rename file " + t + " to " + t) << t;
        // With one argument for two places the second stays empty, as 0x1420 does above without
        // its argument.
        EXPECT_EQ(msg_text(0x1422, {text}), "unable to rename file " + t + " to ") << t;
    }
}

TEST(Catalogue, LookupByKey) {
    // A key is five characters, the first being '0' or '3'. The text found under 31404 is also one
    // of the lines that msg_print(0x1400) puts out.
    EXPECT_TRUE(msg_lookup("31404").ok());
    EXPECT_STREQ(msg_current_text(), "       -pPort            Running Remote, Set Port NUMBER");
    EXPECT_TRUE(msg_lookup("01431 and more").ok()) << "only five characters count";
    EXPECT_FALSE(msg_lookup("0143").found);
    EXPECT_STREQ(msg_current_text(), "0143") << "a failed lookup leaves the key as the text";
    msg_language("EN");  // the only language: no assertion ends the run
}

TEST(Catalogue, MsgItem) {
    struct Case {
        int number, index;
        const char* expected;
    };
    // Items end at a caret and are counted from 0, so index 6 of the weekdays is Sat. An index
    // past the end gives the last item, as 9 does, and a text without carets is returned whole.
    const Case cases[] = {
        {0x00B2, 0, "Sun"},       {0x00B2, 6, "Sat"},
        {0x00B2, 9, "Sat"},       {0x00B4, 11, "Dec"},
        {0x00B4, 4, "May"},       {0x00B3, 8, "September"},
        {0x00B1, 3, "Wednesday"}, {0x1431, 2, "Warning, changes have been made. Quit or Save _"}};
    for (const Case& c : cases)
        EXPECT_STREQ(msg_item(c.number, c.index), c.expected);
    // A missing entry gives null here, where msg_text would return the text 0FFFF.
    EXPECT_EQ(msg_item(0x0035, 0), nullptr);
}

TEST(Catalogue, MsgPrintFollowsTheContinuationChain) {
    test::RecordingDisplay screen;
    // One call prints the usage text and then every option line, each ended by a newline.
    msg_print(0x1400);
    std::string expected =
        "Usage:   tarn-kel [-l] [-c control_file_name] [-a##] [-b####][-p#] [-k] [-w]\n"
        "Options:\n";
    const char* options[] = {
        "       -l                produce file areas listing",
        "       -c FileName.Ext   specify name of control file",
        "       -bBaud            Running Remote, Set Baud NUMBER",
        "       -pPort            Running Remote, Set Port NUMBER",
        "       -w                If Remote, use FOSSIL WatchDog",
        "       -k                Run from Keyboard (BIOS display)",
        "       -v                Run from Keyboard (ANSI display)",
        "       -d                Toggle DTR off while running.",
        "       -aAREA            specify an area NUMBER",
    };
    for (const char* line : options)
        expected += std::string(line) + "\n";
    EXPECT_EQ(screen.printed(), expected);
}

TEST(Catalogue, MsgPrintFailures) {
    test::RecordingDisplay screen;
    msg_print(0x0035);
    // For a missing entry the key comes first, the number as four hex digits behind a '0', and
    // then the fallback text on a line of its own.
    EXPECT_EQ(screen.printed(), "00035\n0FFFF\n");
}

TEST(Catalogue, MsgShowSplitsAtLineBreakMarkers) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // A caret followed by a slash breaks the line, at most twice: in a^/b^/c^/d the third marker
    // is printed as text. A caret followed by anything else ends the splitting, so a^xb^/c stays
    // whole although a marker comes later.
    const Case cases[] = {
        {"one line", "one line\n"},     {"first^/second", "first\nsecond\n"},
        {"a^/b^/c^/d", "a\nb\nc^/d\n"}, {"a^xb^/c", "a^xb^/c\n"},
        {"a^/b^^/c", "a\nb^^/c\n"},     {"end^", "end^\n"},
    };
    for (const Case& c : cases) {
        test::RecordingDisplay screen;
        msg_show(c.text);
        EXPECT_EQ(screen.printed(), c.expected) << c.text;
    }
}

TEST(CatalogueDeathTest, PreconditionsAreAsserted) {
    // EXPECT_EXIT runs the statement in a child process, so the exit with code 3 does not end the
    // test program. The last argument is a pattern matched against the child's stderr.
    EXPECT_EXIT((void)msg_lookup(""), testing::ExitedWithCode(3),
                "Assertion failed: \\*mkey != '\\\\0', file ml_text, line [0-9]+");
    EXPECT_EXIT(msg_show(nullptr), testing::ExitedWithCode(3), "file ml_text");
    EXPECT_EXIT(msg_language(nullptr), testing::ExitedWithCode(3), "lang_key != NULL");
}

}  // namespace
}  // namespace tk
