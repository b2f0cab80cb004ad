/*
 * Checks the conversion of FILES.BBS lines in both directions, on strings alone. Reading goes
 * through clean_files_bbs_line() and then parse_files_bbs_line(), which yields flags, name and
 * text. Writing turns a ListingLine back into text or into the bytes of a save, and the two must
 * agree apart from their line ends.
 */
#include "editor/listing/files_bbs_format.h"

#include <gtest/gtest.h>

namespace tk {
namespace {

struct ClassifyCase {
    std::string raw;
    std::uint16_t flags;
    std::string name;
    std::string text;
};

TEST(FilesBbsFormat, ClassifiesCleanedLines) {
    // The first character decides much: a blank, tab, '-' or '@' makes a comment, whose leading
    // blanks are kept. A name is put in upper case and may stand without text. A lone CR acts as a
    // blank, while Ctrl-Z or LF ends the line.
    const ClassifyCase cases[] = {
        {"readme.txt   Read me first", LINE_FILE, "README.TXT", "Read me first"},
        {"FOO.ZIP\tTabbed  text \t ", LINE_FILE, "FOO.ZIP", "Tabbed  text"},
        {"ONLYNAME", LINE_FILE, "ONLYNAME", ""},
        {"CR.ZIP\r\fAfter a lone CR", LINE_FILE, "CR.ZIP", "After a lone CR"},
        {"NAME\r", LINE_FILE, "NAME", ""},
        {"   indented", LINE_COMMENT, "", "   indented"},
        {"-----", LINE_COMMENT, "", "-----"},
        {"@header", LINE_COMMENT, "", "@header"},
        {"\tx", LINE_COMMENT, "", "\tx"},
        {"\r", LINE_COMMENT, "", " "},
        {"", LINE_COMMENT, "", ""},
        {"X", LINE_COMMENT, "", "X"},
        {"\x01"
         "ctl text",
         LINE_COMMENT | LINE_CTRL, "",
         "\x01"
         "ctl text"},
        {"A.ZIP desc\x1a", LINE_FILE, "A.ZIP", "desc"},
        {"A.ZIP desc\nafter", LINE_FILE, "A.ZIP", "desc"},
        {"VERYLONGFILENAME.ZIP text", LINE_FILE, "VERYLONGFILENAME.ZIP", "text"},
        {"   ", LINE_COMMENT, "", " "},
    };
    for (const auto& c : cases) {
        ParsedLine p = parse_files_bbs_line(clean_files_bbs_line(c.raw), 0);
        EXPECT_EQ(p.flags, c.flags) << c.raw;
        EXPECT_EQ(p.name, c.name) << c.raw;
        EXPECT_EQ(p.text, c.text) << c.raw;
    }
}

TEST(FilesBbsFormat, TrimCutsDescriptionToWidth) {
    std::string line = "A.ZIP " + std::string(70, 'd');
    // Width 48 cuts the 70 characters of text, not counting the name; width 0 means no cut.
    EXPECT_EQ(parse_files_bbs_line(line, 48).text.size(), 48u);
    EXPECT_EQ(parse_files_bbs_line(line, 0).text.size(), 70u);
}

TEST(FilesBbsFormat, LongTextLinesBecomeSeveralPieces) {
    // 600 characters split after 511, and the blanks at the end are kept as a piece of 89. Exactly
    // 511 still fits in one piece, and an empty line gives one piece rather than none.
    std::string line = std::string(511, 'a') + std::string(89, ' ');
    auto pieces = files_bbs_pieces(line);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].size(), 511u);
    EXPECT_EQ(pieces[1].size(), 89u);
    EXPECT_EQ(files_bbs_pieces(std::string(511, 'x')).size(), 1u);
    EXPECT_EQ(files_bbs_pieces("").size(), 1u);
}

TEST(FilesBbsFormat, WritesEntriesPaddedAndSkipsOrphansAndMatches) {
    // The text of the line and the bytes the save appends for it: the same, in CR LF.
    auto expect_written = [](const ListingLine& line, const std::string& text) {
        EXPECT_EQ(files_bbs_text(line), text);
        std::string crlf;
        for (char c : text)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        // Starts with earlier content to prove that the call appends and leaves what is there
        // alone.
        std::string out = "before\r\n";
        append_files_bbs_bytes(out, line);
        EXPECT_EQ(out, "before\r\n" + crlf);
    };
    ListingLine entry;
    entry.flags = LINE_FILE;
    entry.name = "FOO.ZIP";
    entry.description = "Foo";
    // The name is padded to 12 characters plus a blank, so the text starts at column 13; a longer
    // name gets just the one blank.
    expect_written(entry, "FOO.ZIP      Foo\n");
    entry.name = "VERYLONGFILENAME.ZIP";
    expect_written(entry, "VERYLONGFILENAME.ZIP Foo\n");
    // A missing file's entry is still written, and so is the wildcard line itself.
    entry.flags = LINE_FILE | LINE_MISSING | LINE_WILDCARD;
    entry.name = "*.ZIP";
    expect_written(entry, "*.ZIP        Foo\n");
    entry.description = "two\nlines";
    expect_written(entry, "*.ZIP        two\nlines\n");
    // The description is still set here, so the empty result comes from the match or orphan flag
    // alone.
    entry.flags = LINE_FILE | LINE_MATCH;
    expect_written(entry, "");
    entry.flags = LINE_FILE | LINE_ORPHAN;
    expect_written(entry, "");

    ListingLine comment;
    comment.flags = LINE_COMMENT;
    comment.description = "  -- Section --";
    expect_written(comment, "  -- Section --\n");
}

}  // namespace
}  // namespace tk
