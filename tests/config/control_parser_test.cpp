/*
 * Runs short control texts through parse_control and compares the settings and complaints that
 * come back. A complaint takes two strings, the line and then its message, so a test that counts
 * them expects twice the number of bad lines. Report options land in sections[0] until a file or
 * newfile line closes that section. The last test reads real files through parse_control_file,
 * which reports trouble as an error value.
 */
#include "config/control_parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "test_support/config_state.h"
#include "test_support/scratch_dir.h"

namespace tk {
namespace {

using test::parse_control;
using ::testing::ElementsAre;

const std::string TARN = "tarn 1.10\n";

TEST(ControlParser, ComplaintShowsTheLineThenTheMessage) {
    // The blank in front of backup stops the keyword from matching. The shown line ends before the
    // semicolon, so the blank after yes stays in it.
    auto r = parse_control(TARN + " backup no\nfrobnicate yes ; comment\n");
    EXPECT_THAT(r.complaints, ElementsAre(" backup no", "Unrecognized control word",
                                          "frobnicate yes ", "Unrecognized control word"));
    EXPECT_FALSE(r.settings.has(OPT_BACKUP));
}

// The first letter decides: y or t is yes, n or f is no. A bare keyword is yes, and so is an
// unknown word, which also gives a complaint.
TEST(ControlParser, YesNoQualifiers) {
    struct Case {
        const char* line;
        bool totals;
        bool complains;
    } cases[] = {
        {"TOTALS Yes", true, false}, {"totals", true, false},        {"totals maybe", true, true},
        {"totals no", false, false}, {"totals False", false, false}, {"totals t", true, false},
    };
    for (const Case& c : cases) {
        auto r = parse_control(TARN + c.line + "\n");
        EXPECT_EQ(r.settings.sections[0].totals, c.totals) << c.line;
        EXPECT_EQ(r.complaints.size(), c.complains ? 2u : 0u) << c.line;
        if (c.complains) {
            EXPECT_EQ(r.complaints[1], "Unknown qualifier (expecting yes/no)");
        }
    }
}

TEST(ControlParser, KeywordsMatchByTheirLengthAndArgumentsByOffset) {
    // backupfiles matches as backup, with the argument read right behind those six letters, so its
    // f turns off what the line before turned on.
    auto r = parse_control(TARN + "backup yes\nbackupfiles no\ncomments no\ntrim\n");
    EXPECT_FALSE(r.settings.has(OPT_BACKUP));  // "files no" begins with F
    EXPECT_EQ(r.settings.sections[0].comments, 0);
    EXPECT_TRUE(r.settings.has(OPT_TRIM));
    // comm takes its argument from the ninth character: "comm no" has none, so yes.
    EXPECT_EQ(parse_control(TARN + "comm no\n").settings.sections[0].comments, 1);
}

TEST(ControlParser, ShortLinesAndForeignSectionsAreIgnored) {
    auto r = parse_control(TARN + "ab\nend othertool\nbegin othertool\n%whole comment\n\n");
    EXPECT_TRUE(r.complaints.empty());
}

TEST(ControlParser, HalcyonFileCountsOnlyTheTarnKelSection) {
    std::string shared =
        "tarn 1.03\nbackup yes\n"
        "begin   Tarn-Kel\ntarn 1.70\ntrim yes\nend tarn-kel\n"
        "quiet yes\nfrobnicate\n";
    // With 0 as the second argument, lines outside the section are passed over: tarn 1.03 and
    // backup before it, quiet and frobnicate after it, the last without a complaint. The section
    // name matches in either case and after several blanks.
    auto r = parse_control(shared, 0);
    EXPECT_TRUE(r.version_given);
    EXPECT_EQ(r.settings.bbs_kind, BBS_KIND_170);
    EXPECT_TRUE(r.settings.has(OPT_TRIM));
    EXPECT_FALSE(r.settings.has(OPT_BACKUP));
    EXPECT_EQ(r.settings.quiet, 0);
    EXPECT_TRUE(r.complaints.empty());
    EXPECT_FALSE(parse_control("tarn 1.10\nbegin other\n", 0).version_given);
}

// The attribute holds the background in the high four bits and the foreground in the low four:
// yellow 0x0E on blue 0x01 gives 0x1E. The word on may be left out. A bad colour in either place
// keeps the whole default 0x03, so the white of a refused pair is not taken over.
TEST(ControlParser, Colours) {
    struct Case {
        const char* arg;
        std::uint8_t attr;
        const char* complaint;
    } cases[] = {
        {"yellow on blue", 0x1E, nullptr},
        {"YELLOW blue", 0x1E, nullptr},
        {"lightred", 0x0C, nullptr},
        {"", 0x03, nullptr},
        {"white on lightblue", 0x03, "Unknown background color"},
        {"pink", 0x03, "Unknown or unsupported color"},
        {"white on pink", 0x03, "Unknown or unsupported color"},
    };
    for (const Case& c : cases) {
        auto r = parse_control(TARN + "menu-text " + c.arg + "\n");
        EXPECT_EQ(r.settings.menu_text.attr(), c.attr) << c.arg;
        EXPECT_EQ(r.settings.menu_text.text(), std::string("\x16\x01") + char(c.attr)) << c.arg;
        if (c.complaint)
            EXPECT_THAT(r.complaints, ElementsAre(::testing::_, c.complaint));
        else
            EXPECT_TRUE(r.complaints.empty()) << c.arg;
    }
    EXPECT_EQ(parse_control(TARN + "status-bar\n").settings.status_bar.attr(), 0x2F);
}

// A format is stored in lower case, no stores an empty one, and a refused one gives mm-dd-yy, as
// does yy-mm-dd. The last case has 12 characters, which would fill the cache's 12-byte date field
// and leave no room for a closing zero.
TEST(ControlParser, DateFormats) {
    struct Case {
        const char* arg;
        const char* stored;
        const char* complaint;
    } cases[] = {
        {"dd.mm.yyyy", "dd.mm.yyyy", nullptr},
        {"DD MMM YY", "dd mmm yy", nullptr},
        {"yy-mm-dd", "mm-dd-yy", nullptr},
        {"", "mm-dd-yy", nullptr},
        {"no", "", nullptr},
        {"m-d-y", "mm-dd-yy", "month must be specified as `mm' or `mmm'"},
        {"mm-d-yy", "mm-dd-yy", "day must be specified as `dd'"},
        {"mm-dd-y", "mm-dd-yy", "year must be specified as `yy' or `yyyy'"},
        {"mm-dd-yyyy--", "mm-dd-yy", "date string too long"},
    };
    for (const Case& c : cases) {
        auto r = parse_control(TARN + "show_date " + c.arg + "\nprint_date " + c.arg + "\n");
        EXPECT_EQ(r.settings.date_format, c.stored) << c.arg;
        EXPECT_EQ(r.settings.sections[0].date_format, c.stored) << c.arg;
        if (c.complaint) {
            // Both lines carry the same bad argument, so two complaints of two strings come back.
            ASSERT_EQ(r.complaints.size(), 4u) << c.arg;
            EXPECT_EQ(r.complaints[1], c.complaint);
        }
    }
}

TEST(ControlParser, DriveAssignments) {
    auto r = parse_control(TARN + "assign D = E\nassign f g\nassign z=c\n");
    // The map starts at drive C, so D is entry 1 and Z is the last, entry 23.
    EXPECT_EQ(r.settings.drive_map['D' - 'C'], 'E');
    EXPECT_EQ(r.settings.drive_map['F' - 'C'], 'G');
    EXPECT_EQ(r.settings.drive_map['Z' - 'C'], 'C');
    // The character [ follows Z in ASCII and tests the upper bound, A the lower one. A refused
    // line leaves the whole map at zero.
    struct Case {
        const char* line;
        const char* complaint;
    } bad[] = {{"assign [ = D", "drive designator out of range (C-Z)"},
               {"assign D = [", "drive designator out of range (C-Z)"},
               {"assign A = D", "drive designator out of range (C-Z)"},
               {"assign", "missing drive designators"},
               {"assign D =  ", "drive designation missing"}};
    for (const Case& c : bad) {
        auto b = parse_control(TARN + c.line + "\n");
        EXPECT_THAT(b.complaints, ElementsAre(c.line, c.complaint));
        EXPECT_EQ(b.settings.drive_map, (std::array<char, 24>{}));
    }
}

TEST(ControlParser, AreaListsAndChoice) {
    auto r = parse_control(TARN + "area 1 2 1000\narea\t7\n");
    // A number is read to three digits at most: 1000 becomes 100 and 0. A second area line adds to
    // the list.
    EXPECT_THAT(r.settings.sections[0].areas, ElementsAre(1, 2, 100, 0, 7));
    EXPECT_EQ(r.settings.sections[0].area_choice, LIST_ONLY_LISTED);
    // The first keyword fixes the choice for the section. The other kind is refused with its
    // numbers, and a later xarea still adds to the list.
    auto x = parse_control(TARN + "xarea 5\narea 6\nxarea 8\n");
    EXPECT_EQ(x.settings.sections[0].area_choice, LIST_ALL_BUT_LISTED);
    EXPECT_THAT(x.settings.sections[0].areas, ElementsAre(5, 6, 8));
    EXPECT_THAT(x.complaints, ElementsAre("area 6", "area and xarea are mutually exclusive"));
    auto y = parse_control(TARN + "area 5\nxarea 6\n");
    EXPECT_EQ(y.settings.sections[0].area_choice, LIST_ONLY_LISTED);
    EXPECT_EQ(y.complaints.size(), 2u);
}

TEST(ControlParser, NumbersLevelsHeadupAndVersions) {
    auto r = parse_control(
        "tarn 1.03\ntarn 1.70\ncolumn 200\nlpp 55\nlevel e\nheadup\nega 43\npriv_kill norm\n"
        "priv_adopt extr\npriv_area\npriv_rawdir bogus\npriv_list hidd\nlocal ansi\n"
        "remote avatar\nroot C:\\BBS\nlog C:\\TK.LOG\nexec\nbeta\n");
    const Settings& s = r.settings;
    EXPECT_EQ(s.bbs_kind, BBS_KIND_170);  // the later tarn line wins
    EXPECT_EQ(s.highest_area, 0);
    EXPECT_EQ(s.sections[0].columns, 136);
    EXPECT_EQ(s.sections[0].lines_per_page, 55);
    EXPECT_EQ(s.sections[0].level, 7);
    EXPECT_EQ(s.sections[0].headup, HEADUP_O);
    EXPECT_EQ(s.line_mode, 42);
    EXPECT_EQ(s.level_kill, 0x50);
    EXPECT_EQ(s.level_adopt, 0x90);
    // A missing and an unknown level both fall back to 0xB0, each with its own message.
    EXPECT_EQ(s.level_area, 0xB0);
    EXPECT_EQ(s.level_rawdir, 0xB0);
    EXPECT_EQ(s.sections[0].privilege, 0xE0);
    EXPECT_EQ(s.local_flags, 0x0001);
    EXPECT_EQ(s.mode_flags, 0x0040);
    EXPECT_EQ(s.root_path, "C:\\BBS\\");
    EXPECT_EQ(s.log_file, "C:\\TK.LOG");
    EXPECT_EQ(s.beta, 1);
    EXPECT_THAT(
        r.complaints,
        ElementsAre("priv_area", "missing privilege level - using AsstSysop", "priv_rawdir bogus",
                    "Unknown Privilege Level - using AsstSysop", "exec", "command string missing"));
    auto bad = parse_control("tarn 2.00\nlevel x\nheadup z\nlocal vga\nremote rip\n");
    // An unknown version still counts as given, so version_given tells that a tarn line was there,
    // not that it was accepted.
    EXPECT_TRUE(bad.version_given);
    EXPECT_THAT(bad.complaints,
                ElementsAre("tarn 2.00", "Unknown or unsupported Tarn version", "level x",
                            "x is an invalid level", "headup z", "unrecognized page headup option",
                            "local vga", "unrecognized local display option", "remote rip",
                            "unrecognized remote display option"));
}

TEST(ControlParser, FileLinesCloseSections) {
    auto r = parse_control(TARN +
                           "hdr1 All files\nhdr2 Second\narea 1 2\nexec zip %s\n"
                           "file ALL.TXT\nhdr2 New ones\nnewfile NEW.TXT 30\nnewfile X.TXT\n"
                           "hdr3 never closed\n");
    const Settings& s = r.settings;
    // Three file lines closed a section; the hdr3 after the last of them opens none that is
    // counted.
    ASSERT_EQ(s.section_count, 3);
    ASSERT_EQ(s.sections.size(), 3u);
    EXPECT_EQ(s.sections[0].file_name, "ALL.TXT");
    EXPECT_EQ(s.sections[0].command, "zip ");  // "%" starts a comment
    EXPECT_THAT(s.sections[0].areas, ElementsAre(1, 2));
    // Headers carry over into the next section until they are set again, while areas and command
    // start empty.
    EXPECT_EQ(s.sections[1].headers[0], "All files");
    EXPECT_EQ(s.sections[1].headers[1], "New ones");
    EXPECT_EQ(s.sections[1].file_name, "NEW.TXT");
    EXPECT_EQ(s.sections[1].new_days, 30);
    EXPECT_TRUE(s.sections[1].areas.empty());
    EXPECT_TRUE(s.sections[1].command.empty());
    EXPECT_EQ(s.sections[2].new_days, 14);
    EXPECT_THAT(r.complaints, ElementsAre("newfile X.TXT", "Number of days missing - using 14"));

    auto none = parse_control(TARN + "hdr1 x\n");
    EXPECT_EQ(none.settings.section_count, 0);
    // Without a file line nothing is counted, yet one section is there to hold what was set.
    EXPECT_EQ(none.settings.sections.size(), 1u);
    EXPECT_EQ(none.settings.sections[0].headers[0], "x");
}

TEST(ControlParser, HeadersAndFileNamesAreBounded) {
    auto r = parse_control(TARN + "hdr1 " + std::string(200, 'h') + "\nfile " +
                           std::string(300, 'f') + "\nfile\n");
    // The header is cut to 136 characters in silence. The long file name is complained about but
    // kept whole, and it and the missing one both close their section.
    EXPECT_EQ(r.settings.sections[0].headers[0].size(), 136u);
    EXPECT_EQ(r.settings.sections[0].file_name.size(), 300u);
    EXPECT_EQ(r.settings.section_count, 2);
    ASSERT_EQ(r.complaints.size(), 4u);
    EXPECT_EQ(r.complaints[1], "file name too long");
    EXPECT_EQ(r.complaints[3], "file name missing");
}

TEST(ControlParser, LongLinesAreReadInPiecesAndBinaryBytesAreHarmless) {
    // A line of 600 characters is read as 511 and then the rest, which is a line of its own.
    auto r = parse_control(TARN + "hdr1 " + std::string(506, 'a') + "trim yes\n" +
                           std::string("quiet\0yes\x01\xFF\r\n", 13) + "backup\r\n");
    // hdr1 with its blank and 506 letters make 511 characters, so the next piece starts exactly at
    // trim yes.
    EXPECT_TRUE(r.settings.has(OPT_TRIM));
    // The length 13 is given because a plain C string would end at the zero byte. quiet comes out
    // as 1 in spite of the bytes behind it.
    EXPECT_EQ(r.settings.quiet, 1);
    EXPECT_TRUE(r.settings.has(OPT_BACKUP));
    EXPECT_TRUE(r.complaints.empty());
}

TEST(ControlParserFile, MissingFileAndFileWithoutVersionAreReported) {
    test::ScratchDir dir;
    dir.write("nover.cfg", "backup yes\r\n");
    EXPECT_EQ(parse_control_file(dir.path() + "/absent.cfg", 1), ControlFileError::unreadable);
    EXPECT_EQ(parse_control_file(dir.path() + "/nover.cfg", 1), ControlFileError::no_tarn_version);
}

}  // namespace
}  // namespace tk
