// How the sections print the lines of an area: description cleaning, privilege markers,
// FILES.BBS line kinds, files database details and the failures of the line layout.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "listgen/files_bbs_reader.h"
#include "test_support/listgen_sample_bbs.h"

namespace tk::listgen::test {
namespace {

// Both tests run the same area through different section settings. googletest builds a new fixture
// for each test, so neither can affect the other's files.
class MixedArea : public testing::Test {
  protected:
    // The lines mix colour sequences, high bytes, control bytes and markers made of byte 0x10
    // (octal \020) plus a letter. SUB\X.ZIP is named in a line but is not among the area's two
    // files, and ZERO.TXT has size 0, so the missing and zero switches each have a line to act on.
    void SetUp() override {
        bbs.add_area(
            1, 0x50, "Mixed",
            {{"A.ZIP", 10, dos_date(1991, 5, 12)}, {"ZERO.TXT", 0, dos_date(1991, 5, 12)}},
            {"A.ZIP \x1B[1;33mBright\x1B[0m \xCD\xCD box", "A.ZIP Sysop \020S only",
             "A.ZIP Twit \020T hidden", "A.ZIP cut here\020LDrest", "ZERO.TXT Empty file",
             "\tTabbed \026\001\016comment", "\x1A Ctrl-Z comment", "SUB\\X.ZIP path name"});
    }
    SampleBbs bbs;
};

// Stripping removes whole colour sequences and turns each \xCD into a dash. At level 3 the S
// marker vanishes but its text stays, the T line is dropped, and the L marker followed by D cuts
// the rest of its line. Removing a marker leaves the blanks on both sides, hence the two spaces in
// "Sysop  only".
TEST_F(MixedArea, StrippedListAtLevelNormal) {
    ListSection section;
    section.level = 3;  // N
    section.comments = 1;
    section.zero = 1;
    section.missing = 1;
    section.columns = 60;
    section.date_format = "dd mmm yy";
    const std::string expected = "Download Area # 1 - Mixed\n" + dashes(60) +
                                 "A.ZIP             10 12 May 91 Bright -- box\n"
                                 "A.ZIP             10 12 May 91 Sysop  only\n"
                                 "A.ZIP             10 12 May 91 cut here\n"
                                 "ZERO.TXT           0 12 May 91 Empty file\n"
                                 "\tTabbed comment\n"
                                 "  Ctrl-Z comment\n"
                                 "SUB\\X.ZIP    MISSING           path name\n"
                                 "\f";
    EXPECT_EQ(generate({section}, bbs.areas())[0], expected);
}

// With strip off only the escape byte itself goes, so "[1;33m" stays as text and the \xCD bytes
// pass unchanged. The T line now prints, and the L marker disappears together with its D while
// "rest" survives. The zero and missing switches keep their defaults here, and the lines for
// ZERO.TXT and SUB\X.ZIP do not appear.
TEST_F(MixedArea, UnstrippedListAtTheLowestLevel) {
    ListSection section;
    section.strip = 0;
    section.comments = 1;
    section.columns = 60;
    const std::string expected = "Download Area # 1 - Mixed\n" + dashes(60) +
                                 "A.ZIP             10  [1;33mBright[0m \xCD\xCD box\n"
                                 "A.ZIP             10  Sysop  only\n"
                                 "A.ZIP             10  Twit  hidden\n"
                                 "A.ZIP             10  cut hererest\n"
                                 "\tTabbed comment\n"
                                 "  Ctrl-Z comment\n"
                                 "\f";
    EXPECT_EQ(generate({section}, bbs.areas())[0], expected);
}

// The input line is 600 characters long: a dash and 510 a's fill the first 511, and the second
// dash at position 512 opens the next piece. With wrap off the first piece is cut to the 136
// columns, a dash and 135 a's, while the 89-character remainder fits whole.
TEST(ListLines, LineLongerThanAReadGoesOnAsTheNextLine) {
    SampleBbs bbs;
    bbs.add_area(4, 0x50, "Long", {}, {"-" + std::string(510, 'a') + "-" + std::string(88, 'b')});
    ListSection section;
    section.comments = 1;
    section.wrap = 0;
    section.columns = 136;
    EXPECT_EQ(generate({section}, bbs.areas())[0], "Download Area # 4 - Long\n" + dashes(136) +
                                                       "-" + std::string(135, 'a') + "\n-" +
                                                       std::string(88, 'b') + "\n\f");
}

TEST(ListLines, NulByteEndsTheLine) {
    using namespace std::string_literals;
    SampleBbs bbs;
    // The s suffix keeps the characters after each NUL; a plain literal would stop there before
    // reaching the file. The three lines then read as a bare name, a name with "Seen", and an
    // empty line that still prints.
    bbs.add_area(5, 0x50, "Nul", {{"A.ZIP", 10, dos_date(1991, 5, 12)}},
                 {"A.ZIP\0.EXE hidden"s, "A.ZIP Seen\0 hidden"s, "\0A.ZIP"s});
    ListSection section;
    section.comments = 1;
    section.columns = 60;
    EXPECT_EQ(generate({section}, bbs.areas())[0], "Download Area # 5 - Nul\n" + dashes(60) +
                                                       "A.ZIP             10  \n"
                                                       "A.ZIP             10  Seen\n"
                                                       "\n\f");
}

TEST(ListLines, MissingFilesBbsPrintsNoFilesInUnsortedSections) {
    SampleBbs bbs;
    Area& area = bbs.add_area(3, 0x50, "Gone", {}, {});
    // The area is held by reference, so this changes the path that generate will read; the new
    // name points at a file that was not written.
    area.files_bbs += ".NONE";
    ListSection plain;
    ListSection sorted;
    sorted.sorted = 1;
    // Lists come back in section order, so index 0 is the unsorted one.
    const auto lists = generate({plain, sorted}, bbs.areas());
    EXPECT_EQ(lists[0], "Download Area # 3 - Gone\n" + dashes(80) + "No files\n\f");
    EXPECT_EQ(lists[1], "");
}

// Lines offered straight to the generator, as the files database offers them.
std::vector<std::string> offer_database_area(const ListSection& section, bool database) {
    // The sink writes into out[0], so this container must outlive the generator's work and keep
    // its element in place.
    std::deque<std::string> out(1);
    GeneratorSetup setup = test_setup();
    setup.database_in_use = database;
    ListGenerator generator(setup);
    generator.add_section(section, std::make_unique<StringSink>(out[0]));
    generator.start();
    Area area;
    area.number = 5;
    area.privilege = 0x30;
    // The callback plays the area's source: it offers one file and returns true to say that the
    // area was found. Count and uploader are filled in whatever the database setting is, so any
    // difference in the output comes from the setup.
    generator.list_area(area, [](ListGenerator& g, const Area&) {
        OfferedFile file;
        file.name = "UP.ZIP";
        file.description = "Uploaded thing";
        file.exists = true;
        file.size = 500;
        file.date = dos_date(1991, 5, 12);
        file.downloads = 42;
        file.uploader = "Joe Caller";
        g.offer_file(file);
        return true;
    });
    // The text is copied out after finish, so anything written at the end of the run is included.
    generator.finish({});
    return {out.begin(), out.end()};
}

// Name, size and blanks take 22 columns, and the count "(  42) " adds 7, so the uploader line is
// indented by 29 to sit under the description. Without the database both switches are ignored and
// the description starts at column 22.
TEST(ListLines, DownloadCountsAndUploadersOnlyFromTheFilesDatabase) {
    ListSection section;
    section.downloads = 1;
    section.uploader = 1;
    section.columns = 50;
    const std::string head = "Download Area # 5 - \n" + dashes(50);
    EXPECT_EQ(offer_database_area(section, true)[0],
              head + "UP.ZIP           500  (  42) Uploaded thing\n" + blanks(29) +
                  "Uploaded by: Joe Caller\n\f");
    EXPECT_EQ(offer_database_area(section, false)[0],
              head + "UP.ZIP           500  Uploaded thing\n\f");
}

// A source returning false leaves the heading in place but adds no "No files" line and no form
// feed, unlike a missing FILES.BBS. The closing totals for all areas are still printed, with
// zeros.
TEST(ListLines, AreaTheSourceDoesNotHaveEndsWithoutTotalsOrPageBreak) {
    std::string out;
    ListGenerator generator(test_setup());
    ListSection section;
    section.totals = 1;
    section.columns = 30;
    generator.add_section(section, std::make_unique<StringSink>(out));
    generator.start();
    Area area;
    area.number = 9;
    area.description = "Lost";
    generator.list_area(area, [](ListGenerator&, const Area&) { return false; });
    generator.finish({});
    EXPECT_EQ(out, "Download Area # 9 - Lost\n" + dashes(30) +
                       lines({"", "***** " + blanks(13) + "0 total files in all areas",
                              "***** " + blanks(13) + "0 total bytes in all areas", "",
                              "Generated by Tarn-Kel v0.97"}));
}

// Ten columns cannot hold the 22-column prefix, so the run exits with code 18. EXPECT_EXIT runs
// the call in a child process, which keeps that exit from ending the tests.
TEST(ListLinesDeathTest, ColumnWidthBelowTheLinePrefixIsAnInternalError) {
    ListSection narrow;
    narrow.columns = 10;
    EXPECT_EXIT(offer_database_area(narrow, false), testing::ExitedWithCode(18), "");
}

TEST(ListLines, ListedNameForms) {
    tk::test::ScratchDir dir;
    for (const char* name : {"A.ZIP", "B.ZIP", "README", "SUB/INSIDE.ZIP"})
        dir.write(name, "x");
    // Only the top directory is indexed, so "*.ZIP" finds two files and not the one inside SUB.
    // Names match whatever their case, and a name with a path finds nothing even when the file
    // exists.
    host::DirectoryIndex index;
    ASSERT_TRUE(index.read(dir.path()));
    EXPECT_EQ(listed_files(index, "*.ZIP").size(), 2u);
    EXPECT_EQ(listed_files(index, "readme").size(), 1u);
    EXPECT_TRUE(listed_files(index, "SUB").empty());  // directories are not files
    EXPECT_TRUE(listed_files(index, "..").empty());
    EXPECT_TRUE(listed_files(index, "SUB\\INSIDE.ZIP").empty());
    EXPECT_TRUE(listed_files(index, "NONE.ZIP").empty());
}

TEST(ListLines, SectionListsAreasBelowItsLevelAndByItsAreaChoice) {
    struct ChoiceCase {
        std::uint8_t privilege;  // priv_list of the section
        std::uint8_t choice;
        std::vector<std::uint16_t> numbers;
        std::uint16_t area;
        bool listed;
    };
    // The section's level must be strictly above the area's 0x50: 0x51 lists it, 0x50 does not,
    // even when the area is named in the list. An empty number list restricts nothing under either
    // choice.
    const std::vector<ChoiceCase> cases = {
        {0xB0, LIST_ALL_AREAS, {}, 3, true},        {0x50, LIST_ALL_AREAS, {}, 3, false},
        {0x51, LIST_ALL_AREAS, {}, 3, true},        {0xB0, LIST_ONLY_LISTED, {3, 5}, 5, true},
        {0xB0, LIST_ONLY_LISTED, {3, 5}, 4, false}, {0xB0, LIST_ALL_BUT_LISTED, {3}, 3, false},
        {0xB0, LIST_ALL_BUT_LISTED, {3}, 4, true},  {0xB0, LIST_ONLY_LISTED, {}, 4, true},
        {0xB0, LIST_ALL_BUT_LISTED, {}, 4, true},   {0x50, LIST_ONLY_LISTED, {3}, 3, false},
    };
    for (const auto& c : cases) {
        ListSection section;
        section.privilege = c.privilege;
        section.area_choice = c.choice;
        section.areas = c.numbers;
        Area area;
        area.number = c.area;
        area.privilege = 0x50;
        // The casts make the bytes print as numbers in a failure message; a uint8_t would print as
        // a character.
        EXPECT_EQ(section_lists_area(section, area), c.listed)
            << int(c.privilege) << " " << int(c.choice) << " area " << c.area;
    }
}

TEST(ListLines, AreaNumberPrefixFollowsTheBbsVersion) {
    struct PrefixCase {
        int kind;
        unsigned highest;
        std::uint16_t area;
        const char* prefix;
    };
    // The number is right-aligned and followed by one blank. Kind 0 uses two places even with 100
    // as the highest, and kind 1 uses three. Kind 2 grows with the highest number: three places at
    // 999, four at 1000, five at 10000. A number wider than its field, such as 1234 in three
    // places, is printed whole.
    const std::vector<PrefixCase> cases = {
        {0, 100, 7, " 7 "},    {1, 256, 7, "  7 "},     {2, 999, 7, "  7 "},
        {2, 1000, 7, "   7 "}, {2, 10000, 7, "    7 "}, {1, 256, 1234, "1234 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(area_number_prefix(c.kind, c.highest, c.area), c.prefix) << c.kind << c.highest;
    }
}

}  // namespace
}  // namespace tk::listgen::test
