// The -l run end to end on a sample 1.10 BBS: control file, area files, FILES.BBS listings,
// the list files written and the section command run.
#include "listgen/list_mode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "config/settings.h"
#include "driver/configuration_loader.h"
#include "host/clock.h"
#include "host/dos_time.h"
#include "runtime/run_state.h"
#include "sample-bbs/sample_bbs.h"
#include "test_support/config_state.h"
#include "test_support/host_env.h"
#include "test_support/listgen_sample_bbs.h"
#include "test_support/scratch_dir.h"

namespace tk::listgen::test {
namespace {

using ::testing::HasSubstr;

const std::uint16_t kFileDate = dos_date(1991, 5, 12);

sample::SampleArea area(std::uint16_t number, const std::string& directory,
                        const std::string& description, std::uint8_t privilege,
                        std::vector<sample::SampleFile> files, const std::string& listing) {
    sample::SampleArea a;
    a.number = number;
    a.directory = directory;
    a.description = description;
    a.privilege = privilege;
    a.files = std::move(files);
    a.files_bbs = listing;
    return a;
}

class ListModeRun : public testing::Test {
  protected:
    tk::test::ScratchDir dir;
    tk::test::ScopedEnv drives{"TARN_KEL_DRIVES", "C=" + dir.path()};
    tk::test::ScopedEnv tarn{"TARN", "C:\\TARN"};
    tk::test::ScopedEnv tarn_kel{"TARN-KEL", nullptr};
    tk::test::ScopedEnv halcyon{"HALCYON", nullptr};
    tk::test::CapturedDisplay display;

    // Writes the BBS with its control file, dates every area file 12 May 1991 and loads
    // the configuration as start-up does.
    void load(const std::string& control_file, const std::string& version = "1.10") {
        sample::SampleBbs bbs;
        bbs.version = version;
        bbs.control_file = control_file;
        bbs.areas = {
            area(1, "C:\\FILES\\UTILS", "Utilities", 0x50,
                 {{"PKZIP.EXE", std::string(1234, 'P')}, {"LIST.ZIP", std::string(500, 'L')}},
                 " Archivers\nPKZIP.EXE  PKZIP archiver\nLIST.ZIP   File viewer\n"
                 "GONE.ZIP   Gone file\n"),
            area(2, "C:\\FILES\\GAMES", "Games", 0x50, {{"TETRIS.ZIP", std::string(800, 'T')}},
                 "TETRIS.ZIP Falling blocks\n"),
            area(10, "C:\\FILES\\SYSOP", "Sysop only", 0xD0, {{"NODES.ZIP", "n"}},
                 "NODES.ZIP Nodelist\n")};
        sample::write_sample_bbs(dir.path(), bbs);
        for (const auto& a : bbs.areas) {
            for (const auto& f : a.files) {
                host::set_file_stamp(a.directory + "\\" + f.name, host::DosStamp{kFileDate, 0});
            }
        }
        dir.write("LISTS/.keep", "");
        run_state().control_file = "C:\\Tarn-Kel.cfg";
        run_state().list_mode = true;
        load_configuration();
    }

    // A list file with its centred date line replaced by "<date>".
    std::string list(const std::string& name) const {
        std::string text = dir.read("LISTS/" + name);
        const std::size_t at = text.find("Updated: ");
        if (at != std::string::npos) {
            const std::size_t start = text.rfind('\n', at) + 1;
            text.replace(start, text.find('\r', at) - start, "<date>");
        }
        return text;
    }
};

// Text with CR LF line ends, as the list files have them.
std::string dos_lines(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

TEST_F(ListModeRun, WritesEverySectionAndRunsItsCommand) {
    const std::string copy =
        "cp " + dir.path() + "/LISTS/SORTED.TXT " + dir.path() + "/LISTS/SORTED.CPY";
    load(
        "tarn 1.10\n"
        "hdr1 Sample BBS\n"
        "column 60\n"
        "print_date dd.mm.yy\n"
        "totals yes\n"
        "missing yes\n"
        "comments yes\n"
        "lpp 0\n"
        "headup o\n"
        "file C:\\LISTS\\ALL.TXT\n"
        "totals no\n"
        "missing no\n"
        "comments no\n"
        "headup n\n"
        "sorted yes\n"
        "print_date no\n"
        "exec " +
        copy +
        "\n"
        "file C:\\LISTS\\SORTED.TXT\n");
    ASSERT_EQ(settings().section_count, 2);
    generate_lists();

    const std::string rule(60, '-');
    const std::string all = lines({
        blanks(25) + "Sample BBS",
        "<date>",
        rule,
        "Download Area # 1 - Utilities",
        rule,
        " Archivers",
        "PKZIP.EXE       1234 12.05.91 PKZIP archiver",
        "LIST.ZIP         500 12.05.91 File viewer",
        "GONE.ZIP     MISSING          Gone file",
        "",
        "***** " + blanks(13) + "2 total files in area     1",
        "***** " + blanks(9) + "1,734 total bytes in area     1",
        "\fDownload Area # 2 - Games",
        rule,
        "TETRIS.ZIP       800 12.05.91 Falling blocks",
        "",
        "***** " + blanks(13) + "1 total files in area     2",
        "***** " + blanks(11) + "800 total bytes in area     2",
        "\f",
        "***** " + blanks(13) + "3 total files in all areas",
        "***** " + blanks(9) + "2,534 total bytes in all areas",
        "",
        "Generated by Tarn-Kel v0.97",
    });
    EXPECT_EQ(list("ALL.TXT"), dos_lines(all));

    const std::string sorted =
        "  1 PKZIP.EXE       1234  PKZIP archiver\n"
        "  1 LIST.ZIP         500  File viewer\n"
        "  2 TETRIS.ZIP       800  Falling blocks\n";
    EXPECT_EQ(list("SORTED.TXT"), dos_lines(sorted));
    EXPECT_EQ(list("SORTED.CPY"), dos_lines(sorted));

    EXPECT_THAT(display.text(), HasSubstr("processing area     1 C:\\FILES\\UTILS\n"));
}

TEST_F(ListModeRun, SortedListOfA103BbsHasTwoDigitAreaNumbers) {
    load("tarn 1.03\nroot C:\\\nsorted yes\npriv_list hidd\nfile C:\\LISTS\\SORTED.TXT\n", "1.03");
    generate_lists();
    EXPECT_EQ(list("SORTED.TXT"), dos_lines(" 1 PKZIP.EXE       1234  PKZIP archiver\n"
                                            " 1 LIST.ZIP         500  File viewer\n"
                                            " 2 TETRIS.ZIP       800  Falling blocks\n"
                                            "10 NODES.ZIP          1  Nodelist\n"));
}

TEST_F(ListModeRun, QuietRunPrintsNoProgress) {
    load("tarn 1.10\nquiet yes\nfile C:\\LISTS\\ALL.TXT\n");
    display.take();
    generate_lists();
    EXPECT_EQ(display.text(), "");
}

TEST_F(ListModeRun, WithoutAListSectionTheRunEndsWithCode15) {
    load("tarn 1.10\n");
    EXPECT_EXIT(run_list_mode(), testing::ExitedWithCode(15),
                HasSubstr("Can't produce list file, since no output file was declared"));
}

TEST_F(ListModeRun, ListRunEndsWithCodeZero) {
    load("tarn 1.10\nfile C:\\LISTS\\ALL.TXT\n");
    run_state().start_time = host::now();
    EXPECT_EXIT(run_list_mode(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tk::listgen::test
