// The -l run end to end on a sample 1.10 BBS: control file, area files, FILES.BBS listings,
// the list files written and the section command run.
#include "listgen/list_mode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "config/settings.h"
#include "driver/configuration_loader.h"
#include "host/call_fault.h"
#include "host/clock.h"
#include "host/dos_time.h"
#include "runtime/run_state.h"
#include "sample-bbs/sample_bbs.h"
#include "term/diagnostics.h"
#include "test_support/child_run.h"
#include "test_support/config_state.h"
#include "test_support/host_env.h"
#include "test_support/listgen_sample_bbs.h"
#include "test_support/permission_bits.h"
#include "test_support/scratch_dir.h"

namespace tk::listgen::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The date load() puts on each area file. With "print_date dd.mm.yy" it comes out as 12.05.91 in
// the expected lists.
const std::uint16_t kFileDate = dos_date(1991, 5, 12);

// Builds one area from positional values. `files` become real files with the given contents, while
// `listing` is the text of FILES.BBS. The two are independent, so a listing can name a file that
// is not on disk, as GONE.ZIP does.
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

// Each test lays out its own BBS with load(), runs the list generator in this process or a child,
// and compares the files under LISTS. `dir` must stay declared before `drives`, whose initializer
// takes the folder path from it; DOS paths on C: in the control files then lead into the scratch
// folder.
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
        // Area 10 has privilege 0xD0, the others 0x50. It stays out of a list unless the control
        // file admits it, as "priv_list hidd" does in the 1.03 test.
        bbs.areas = {
            area(1, "C:\\FILES\\UTILS", "Utilities", 0x50,
                 {{"PKZIP.EXE", std::string(1234, 'P')}, {"LIST.ZIP", std::string(500, 'L')}},
                 " Archivers\nPKZIP.EXE  PKZIP archiver\nLIST.ZIP   File viewer\n"
                 "GONE.ZIP   Gone file\n"),
            area(2, "C:\\FILES\\GAMES", "Games", 0x50, {{"TETRIS.ZIP", std::string(800, 'T')}},
                 "TETRIS.ZIP Falling blocks\n"),
            area(10, "C:\\FILES\\SYSOP", "Sysop only", 0xD0, {{"NODES.ZIP", "n"}},
                 "NODES.ZIP Nodelist\n")};
        // The files have to exist before they can be stamped below. The stamps use DOS paths, so
        // they also go through the drive map set by the fixture.
        sample::write_sample_bbs(dir.path(), bbs);
        for (const auto& a : bbs.areas) {
            for (const auto& f : a.files) {
                EXPECT_TRUE(host::set_file_stamp(a.directory + "\\" + f.name,
                                                 host::DosStamp{kFileDate, 0}));
            }
        }
        // Gives the list files a folder to be written to; strays() skips this placeholder.
        dir.write("LISTS/.keep", "");
        // The control file name has to be set before load_configuration(), which works from it.
        run_state().control_file = "C:\\Tarn-Kel.cfg";
        run_state().list_mode = true;
        load_configuration();
    }

    // Two list files, ALL.TXT of every file and NEW.TXT of the new ones.
    void load_two_lists() {
        // The order of the two sections matters to the failure tests: ALL.TXT is expected to take
        // its place with the first rename and NEW.TXT with the last.
        load("tarn 1.10\ntotals yes\nfile C:\\LISTS\\ALL.TXT\nnewfile C:\\LISTS\\NEW.TXT 30\n");
    }

    // Names in the list folder other than the list files and .keep: temporary files.
    std::vector<std::string> strays() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path() + "/LISTS")) {
            const std::string name = entry.path().filename().string();
            if (name != ".keep" && name != "ALL.TXT" && name != "NEW.TXT") names.push_back(name);
        }
        return names;
    }

    // A list file with its centred date line replaced by "<date>".
    std::string list(const std::string& name) const {
        // The date line changes with the day of the run, so it is masked together with its leading
        // blanks. A list without "Updated: ", such as SORTED.TXT, comes back unchanged.
        std::string text = dir.read("LISTS/" + name);
        const std::size_t at = text.find("Updated: ");
        if (at != std::string::npos) {
            // If the date is on the first line, rfind gives npos and adding 1 wraps to 0, the
            // start of the text. The replacement stops before the CR, so the line keeps its CR LF.
            const std::size_t start = text.rfind('\n', at) + 1;
            text.replace(start, text.find('\r', at) - start, "<date>");
        }
        return text;
    }
};

// Text with CR LF line ends, as the list files have them.
std::string dos_lines(const std::string& text) {
    // Expects plain LF input: "a\nb\n" becomes "a\r\nb\r\n". Text that already has CR LF would get
    // a second CR.
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

TEST_F(ListModeRun, WritesEverySectionAndRunsItsCommand) {
    // The command is run by the host, so it takes host paths and not C: paths.
    const std::string copy =
        "cp " + dir.path() + "/LISTS/SORTED.TXT " + dir.path() + "/LISTS/SORTED.CPY";
    // Options hold for the "file" line that follows them and stay in force until changed. ALL.TXT
    // thus gets totals, missing files and comments, and the lines after it turn these off again
    // for SORTED.TXT. The exec line stands before the second "file" line and so belongs to that
    // section.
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
    // The title is centred in 60 columns: (60 - 10) / 2 = 25 blanks. GONE.ZIP is listed but not
    // counted, so area 1 has 2 files with 1234 + 500 = 1,734 bytes; with the 800 of area 2 the
    // whole comes to 3 files and 2,534 bytes.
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

    // Each line starts with its area number, three columns wide for a 1.10 BBS. Within an area the
    // lines keep the order of FILES.BBS, so PKZIP.EXE stays before LIST.ZIP.
    const std::string sorted =
        "  1 PKZIP.EXE       1234  PKZIP archiver\n"
        "  1 LIST.ZIP         500  File viewer\n"
        "  2 TETRIS.ZIP       800  Falling blocks\n";
    EXPECT_EQ(list("SORTED.TXT"), dos_lines(sorted));
    // The copy can only equal the finished list if the command ran after SORTED.TXT was complete
    // and in its place.
    EXPECT_EQ(list("SORTED.CPY"), dos_lines(sorted));

    EXPECT_THAT(display.text(), HasSubstr("processing area     1 C:\\FILES\\UTILS\n"));
}

TEST_F(ListModeRun, SortedListOfA103BbsHasTwoDigitAreaNumbers) {
    // The hidden area 10 is let in so that a number fills both columns; areas 1 and 2 are padded
    // to " 1" and " 2".
    load("tarn 1.03\nroot C:\\\nsorted yes\npriv_list hidd\nfile C:\\LISTS\\SORTED.TXT\n", "1.03");
    generate_lists();
    EXPECT_EQ(list("SORTED.TXT"), dos_lines(" 1 PKZIP.EXE       1234  PKZIP archiver\n"
                                            " 1 LIST.ZIP         500  File viewer\n"
                                            " 2 TETRIS.ZIP       800  Falling blocks\n"
                                            "10 NODES.ZIP          1  Nodelist\n"));
}

TEST_F(ListModeRun, QuietRunPrintsNoProgress) {
    load("tarn 1.10\nquiet yes\nfile C:\\LISTS\\ALL.TXT\n");
    // Drops what loading may have displayed, so that the check sees the output of generate_lists()
    // alone.
    display.take();
    generate_lists();
    EXPECT_EQ(display.text(), "");
}

TEST_F(ListModeRun, WithoutAListSectionTheRunEndsWithCode15) {
    load("tarn 1.10\n");
    // run_list_mode() ends the process, so it runs in the child that EXPECT_EXIT starts.
    EXPECT_EXIT(run_list_mode(), testing::ExitedWithCode(15),
                HasSubstr("Can't produce list file, since no output file was declared"));
}

TEST_F(ListModeRun, ListRunEndsWithCodeZero) {
    load("tarn 1.10\nfile C:\\LISTS\\ALL.TXT\n");
    run_state().start_time = host::now();
    EXPECT_EXIT(run_list_mode(), testing::ExitedWithCode(0), "");
}

// The -l run in a child process with its log on standard error, as a cron job has it.
tk::test::ChildResult run_lists_in_child(const std::function<void()>& before) {
    // `before` runs in the child, so the faults, observers or configuration it sets up do not
    // touch the test process. A status of 0 means that generate_lists() returned; a failed run
    // ends earlier with its own code.
    return tk::test::run_child([&] {
        before();
        run_state().log_stream = stderr;
        diagnostics().log_file_named = true;
        generate_lists();
        // _exit skips the flushing of stdio buffers, so the log would be lost without this. It
        // also skips the exit handlers and static destructors inherited from the test process.
        std::fflush(nullptr);
        ::_exit(0);
    });
}

const char* const kOldAll = "old list of all files\r\n";
const char* const kOldNew = "old list of new files\r\n";

TEST_F(ListModeRun, ListsAreRenamedIntoPlaceOnlyWhenAllAreComplete) {
    load_two_lists();
    generate_lists();
    // A run without faults gives the reference texts, with the date masked by list().
    const std::string new_all = list("ALL.TXT"), new_new = list("NEW.TXT");
    ASSERT_THAT(new_all, HasSubstr("Generated by"));

    // The steps of one run, in order: each write, flush, sync, close, rename and folder sync.
    static std::string steps;
    const auto counted = run_lists_in_child([] {
        host::observe_host_calls([](int, host::HostCall call) {
            // The letter is picked by the enumerator's value, so the string must follow the order
            // of HostCall. Each call adds one letter to the child's output, through the plain
            // system call, and the letter at index i stands for call i + 1.
            const char kind = "wfsclrtd"[static_cast<int>(call)];
            if (::write(1, &kind, 1) != 1) std::abort();
        });
    });
    ASSERT_EQ(counted.status, 0) << counted.err;
    steps = counted.out;
    ASSERT_EQ(std::count(steps.begin(), steps.end(), 'r'), 2) << steps;
    const std::size_t first_rename = steps.find('r'), last_rename = steps.rfind('r');
    // Once the first list is renamed, no writing, flushing, syncing or closing of list data may
    // follow; otherwise a late failure could leave one list new and the other never finished.
    ASSERT_EQ(steps.find_first_of("wfsc", first_rename), std::string::npos)
        << "a list renamed before all were complete: " << steps;

    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("failing step " + std::to_string(i + 1) + " of " + steps);
        // An earlier round may have put new lists in place, so both are set back to the old text.
        dir.write("LISTS/ALL.TXT", kOldAll);
        dir.write("LISTS/NEW.TXT", kOldNew);
        static int fail_at;
        // Assigned apart from the declaration because a static initializer runs only once and
        // would keep the first round's value. Host calls count from 1, the index from 0.
        fail_at = static_cast<int>(i + 1);
        const auto r = run_lists_in_child([] { host::fail_host_call_at(fail_at, EIO); });
        EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 9) << r.err;
        EXPECT_THAT(r.err, HasSubstr(std::string("\t") + std::strerror(EIO)));
        // Only the steps after a rename come after a list took its place.
        if (i > first_rename) {
            // A rename that fails itself changes nothing, hence the strict comparison. With
            // renames at indexes 8 and 10, a failure at 8 leaves both lists old, at 9 or 10 only
            // ALL.TXT is new, and at 11 both are new.
            EXPECT_EQ(list("ALL.TXT"), new_all);
        } else {
            EXPECT_EQ(dir.read("LISTS/ALL.TXT"), kOldAll);
        }
        if (i > last_rename) {
            EXPECT_EQ(list("NEW.TXT"), new_new);
        } else {
            EXPECT_EQ(dir.read("LISTS/NEW.TXT"), kOldNew);
        }
        // From the last rename on, the failure must be logged against NEW.TXT; before that, either
        // list may be the one named.
        EXPECT_THAT(r.err, HasSubstr(i >= last_rename ? "NEW.TXT\t" : ".TXT\t"));
        EXPECT_THAT(strays(), testing::IsEmpty());
    }
}

TEST_F(ListModeRun, KilledRunLeavesEachListOldOrNew) {
    load_two_lists();
    generate_lists();
    const std::string new_all = list("ALL.TXT"), new_new = list("NEW.TXT");
    // Kills the child one host call later each round. The loop ends when n exceeds the number of
    // calls in a run, because the child then lives to exit normally.
    for (long long n = 1;; ++n) {
        SCOPED_TRACE("killed at step " + std::to_string(n));
        ASSERT_LT(n, 100) << "the run never ended";
        dir.write("LISTS/ALL.TXT", kOldAll);
        dir.write("LISTS/NEW.TXT", kOldNew);
        static int kill_at;
        kill_at = static_cast<int>(n);
        const auto r = run_lists_in_child([] { host::kill_at_host_call(kill_at); });
        const std::string all = dir.read("LISTS/ALL.TXT"), newer = dir.read("LISTS/NEW.TXT");
        // Each list is judged by itself: a kill between the renames may leave ALL.TXT new and
        // NEW.TXT old, but neither may be partial.
        EXPECT_TRUE(all == kOldAll || list("ALL.TXT") == new_all) << all;
        EXPECT_TRUE(newer == kOldNew || list("NEW.TXT") == new_new) << newer;
        if (WIFEXITED(r.status)) {
            EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.err;
            EXPECT_EQ(list("ALL.TXT"), new_all);
            EXPECT_EQ(list("NEW.TXT"), new_new);
            break;
        }
        EXPECT_EQ(WTERMSIG(r.status), SIGKILL);
        // A killed process cannot remove its temporary files, so they are allowed here and cleared
        // before the next round.
        for (const std::string& name : strays())
            fs::remove(dir.path() + "/LISTS/" + name);
    }
}

TEST_F(ListModeRun, ListFileThatIsALinkIsReplacedAtItsTarget) {
    load("tarn 1.10\nfile C:\\LISTS\\ALL.TXT\n");
    dir.write("PUBLIC/ALL.TXT", kOldAll);
    // The target is relative to the folder of the link, not to the working folder. Renaming onto
    // the link's own name would replace the link and leave PUBLIC/ALL.TXT old.
    fs::create_symlink("../PUBLIC/ALL.TXT", dir.path() + "/LISTS/ALL.TXT");
    generate_lists();
    EXPECT_TRUE(fs::is_symlink(dir.path() + "/LISTS/ALL.TXT"));
    EXPECT_THAT(dir.read("PUBLIC/ALL.TXT"), HasSubstr("Download Area # 1 - Utilities"));
    EXPECT_THAT(strays(), testing::IsEmpty());
}

TEST_F(ListModeRun, ListInAFolderThatCannotBeWrittenIsWrittenInPlace) {
    load("tarn 1.10\nfile C:\\LISTS\\ALL.TXT\n");
    // The list has to exist already: a folder without write permission takes no new file, but a
    // writable file in it can still be overwritten.
    dir.write("LISTS/ALL.TXT", kOldAll);
    const std::string folder = dir.path() + "/LISTS";
    ::chmod(folder.c_str(), 0555);
    char* logged = nullptr;
    std::size_t logged_size = 0;
    run_state().log_stream = ::open_memstream(&logged, &logged_size);
    {
        // Permission bits do not stop a process running as root, so the test goes on only if they
        // are in force.
        tk::test::PermissionBitsHold hold;
        ASSERT_TRUE(hold.holds());
        generate_lists();
    }
    // Closing the memory stream makes `logged` and `logged_size` final. The buffer then belongs to
    // the caller, who copies it into `log` and frees it.
    std::fclose(run_state().log_stream);
    run_state().log_stream = nullptr;
    ::chmod(folder.c_str(), 0755);
    const std::string log(logged, logged_size);
    std::free(logged);
    EXPECT_THAT(log,
                HasSubstr("ALL.TXT\t" + std::string(std::strerror(EACCES)) + ": written in place"));
    EXPECT_THAT(dir.read("LISTS/ALL.TXT"), HasSubstr("Download Area # 1 - Utilities"));
}

TEST_F(ListModeRun, RunThatCanReadNoAreaKeepsTheOldListsAndNamesTheDriveMap) {
    // Lists beside the control file, as a cron job in the BBS folder writes them.
    load("tarn 1.10\nfile LISTS\\ALL.TXT\nnewfile LISTS\\NEW.TXT 30\n");
    dir.write("LISTS/ALL.TXT", kOldAll);
    dir.write("LISTS/NEW.TXT", kOldNew);
    // The same BBS through a drive map that leads nowhere, run from its folder with the
    // control file named there.
    tk::test::ScopedEnv wrong{"TARN_KEL_DRIVES", "C=" + dir.path() + "/NOWHERE"};
    // load() has written the BBS and loaded its configuration through the good map; that state is
    // cleared so that the child loads again through the wrong one.
    tk::test::reset_config_state();
    // A name without a drive is found from the working folder, so the control file can still be
    // read although C: leads nowhere.
    run_state().control_file = "Tarn-Kel.cfg";
    run_state().list_mode = true;
    static std::string folder;
    folder = dir.path();
    const auto r = run_lists_in_child([] {
        // Changing folder in the child leaves the test process where it was. It must come before
        // loading, which looks for the control file there.
        if (::chdir(folder.c_str()) != 0) std::abort();
        load_configuration();
    });
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 9) << r.err;
    EXPECT_THAT(r.err, HasSubstr("no area could be read: C:\\FILES\\UTILS"));
    EXPECT_THAT(r.err, HasSubstr("TARN_KEL_DRIVES (C=" + dir.path() + "/NOWHERE)"));
    // A run that read no area must not replace good lists with empty ones.
    EXPECT_EQ(dir.read("LISTS/ALL.TXT"), kOldAll);
    EXPECT_EQ(dir.read("LISTS/NEW.TXT"), kOldNew);
    EXPECT_THAT(strays(), testing::IsEmpty());
}

}  // namespace
}  // namespace tk::listgen::test
