/*
 * Runs load_configuration() and locate_bbs() against small sample systems that are written into a
 * scratch directory and reached through DOS paths on drive C:. Most tests start the loader several
 * times over the same files and tell from the displayed text whether it parsed the control and
 * area files or took the result from the .prm cache beside the control file. Files and their times
 * carry over from one start to the next within a test, while settings, run state, screen and area
 * table are process-wide and have to be reset before each start. Whatever a test wants to preset
 * must therefore be set after that reset and before the load.
 */
#include "driver/configuration_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "areas/area.h"
#include "areas/area_readers.h"
#include "config/bbs_location.h"
#include "config/settings.h"
#include "host/files/folder_cache.h"
#include "host/files/paths.h"
#include "host/files/text_file.h"
#include "host/write_fault.h"
#include "runtime/run_state.h"
#include "sample-bbs/sample_bbs.h"
#include "sample-bbs/sample_records.h"
#include "test_support/child_run.h"
#include "test_support/config_state.h"
#include "test_support/host_env.h"
#include "test_support/scratch_dir.h"

namespace tk {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Shown when the cache is rebuilt. Comparing the whole output with this text also proves that no
// error was reported, and empty output means the cache was used.
constexpr const char* UPDATED = "param file being updated\n";

class LoadConfiguration : public ::testing::Test {
  protected:
    // Must stay ahead of the drive mapping: members are initialised in the order of declaration,
    // and `drives` takes its path from here.
    test::ScratchDir dir;
    test::ScopedEnv drives{"TARN_KEL_DRIVES", "C=" + dir.path()};
    test::ScopedEnv tarn{"TARN", "C:\\TARN"};
    // This variable and the two after it steer the search for the control file, so values from the
    // surrounding shell must not leak into the tests.
    test::ScopedEnv tarn_kel{"TARN-KEL", nullptr};
    test::ScopedEnv tarn_kel_underscore{"TARN_KEL", nullptr};
    test::ScopedEnv halcyon{"HALCYON", nullptr};
    test::CapturedDisplay display;

    // One start: a fresh run that names the control file as -c would.
    std::string start(const std::string& control = "C:\\Tarn-Kel.cfg") {
        // The reset has to come first, or it would wipe the control file and list mode set below.
        // Display text left from earlier is dropped too, so that the returned string belongs to
        // this start alone.
        test::reset_config_state();
        run_state().control_file = control;
        run_state().list_mode = true;  // no pause after non-fatal errors
        display.take();
        load_configuration();
        return display.take();
    }
    std::string host(const std::string& dos) const { return sample::host_path_in(dir.path(), dos); }
    // Counts from the present, not from the time the file had before; a negative value would make
    // the file older.
    void shift_time(const std::string& dos, int seconds) {
        fs::last_write_time(host(dos),
                            fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
    }
    // Ten seconds ahead of now puts the file clearly after a cache written a moment ago, even
    // where file times are coarse.
    void make_newer(const std::string& dos) { shift_time(dos, 10); }
};

// The parameter is the version string handed to the sample writer, which decides how the sample's
// files are laid out.
class EveryVersion : public LoadConfiguration, public ::testing::WithParamInterface<const char*> {};

TEST_P(EveryVersion, FirstStartBuildsTheCacheAndTheNextReadsIt) {
    std::string version = GetParam();
    sample::write_sample_bbs(dir.path(), sample::standard_sample(version));
    std::string out = start();
    // First and last position agree only if the message occurs at most once; together with the
    // next check that makes exactly once.
    EXPECT_EQ(out.find(UPDATED), out.rfind(UPDATED));
    EXPECT_THAT(out, HasSubstr(UPDATED));
    ASSERT_TRUE(fs::exists(host("C:\\Tarn-Kel.prm")));
    EXPECT_EQ(settings().section_count, 2);
    EXPECT_EQ(settings().menu_select.attr(), 0x1E);
    // Four areas although the highest number is 10: areas are looked up by number, not by their
    // place in the table.
    ASSERT_EQ(area_table().size(), 4u);
    const Area* uploads = find_area(1);
    ASSERT_NE(uploads, nullptr);
    EXPECT_EQ(uploads->directory, "C:\\FILES\\UPLOADS");
    EXPECT_EQ(uploads->short_name(), "UPLOADS");
    EXPECT_EQ(find_area(10)->privilege, 0xD0);

    std::string again = start();
    if (version == "1.03") {
        EXPECT_THAT(again, HasSubstr(UPDATED));  // the SYSTEM files are counted every time
        EXPECT_EQ(find_area(1)->description, "New uploads");
    } else {
        // Silence shows that nothing was parsed, so the values checked below can only have come
        // through the cache.
        EXPECT_EQ(again, "");
        EXPECT_EQ(find_area(1)->flags, AREA_DIR_EXISTS | AREA_FILES_BBS);  // from the cache
        EXPECT_EQ(find_area(1)->description, "New uploads");
        EXPECT_EQ(settings().sections[1].file_name, "NEWFILES.TXT");
    }

    // The control file (of the sample's time) is now the newer one.
    sample::set_file_time(host("C:\\Tarn-Kel.prm"), sample::sample_file_time() - 10);
    EXPECT_THAT(start(), HasSubstr(UPDATED));
    // The start above wrote a new cache, so this one is silent again. Version 1.03 is left out
    // because it rebuilds on each start.
    if (version != "1.03") {
        EXPECT_EQ(start(), "");
    }
}

// An area from the cache whose folder is gone now is checked again: it is reported and
// unusable, as it would be without the cache. A cache that cannot be written stays whole.
TEST_P(EveryVersion, ACachedAreaWhoseFolderIsGoneIsUnusableAndAFailedCacheWriteKeepsTheOld) {
    sample::write_sample_bbs(dir.path(), sample::standard_sample(GetParam()));
    start();
    fs::remove_all(host("C:\\FILES\\UPLOADS"));
    start();
    // Taken after the second start, because version 1.03 has rewritten its cache by then. This is
    // the content that the failed write further down must leave alone.
    const std::string cache = dir.read("Tarn-Kel.prm");
    Area* uploads = find_area(1);
    ASSERT_NE(uploads, nullptr);
    // Two ways lead here. A start that parsed has checked the area already; one that used the
    // cache has only the stored flags, and the check happens on demand. It returns true when it
    // has found a problem.
    if (!uploads->has(AREA_CHECKED)) {
        EXPECT_TRUE(uploads->has(AREA_DIR_EXISTS));  // as the cache has it
        EXPECT_TRUE(check_area(*uploads));
    }
    EXPECT_FALSE(uploads->has(AREA_DIR_EXISTS));
    EXPECT_FALSE(uploads->has(AREA_FILES_BBS));
    // Both ways must end alike: the emptied directory is what marks the area as unusable.
    EXPECT_TRUE(uploads->directory.empty());

    // Without a newer control file the next start could be satisfied by the cache and would never
    // try to write it.
    make_newer("C:\\Tarn-Kel.cfg");
    // The write fault is set in a child so that it cannot spoil later writes of this process.
    // Leaving by _Exit skips the destructors, so the child does not clean up the scratch directory
    // that the parent still reads.
    test::ChildResult r = test::run_child([&] {
        host::fail_writes_after(0);
        start();
        std::_Exit(0);
    });
    // Asks only for a normal end, whatever the exit code; death by a signal fails.
    EXPECT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(dir.read("Tarn-Kel.prm"), cache);
}

INSTANTIATE_TEST_SUITE_P(Versions, EveryVersion, ::testing::Values("1.03", "1.10", "1.20", "1.70"));

// A FILES.BBS there by its exact name is opened without reading the folder; otherwise one
// read finds the first name in byte order that equals it without regard to case.
TEST_F(LoadConfiguration, TheAreaCheckReadsAFolderOnlyWhenFilesBbsIsNotThereByItsExactName) {
    // Needs a host file system that tells case apart, since FILES.BBS and files.bbs have to exist
    // side by side here.
    dir.write("FILES/EXACT/FILES.BBS", "exact\r\n");
    dir.write("FILES/EXACT/files.bbs", "lower\r\n");
    dir.write("FILES/CASES/files.bbs", "lower\r\n");
    dir.write("FILES/CASES/Files.bbs", "mixed\r\n");
    // In byte order capitals precede small letters, so of the three names Files.bbs comes first
    // ('F' is 0x46, 'f' is 0x66) and its line "mixed" is the one expected.
    dir.write("FILES/CASES/fILES.BBS", "other\r\n");
    struct Case {
        const char* directory;
        const char* first_line;
        unsigned long long reads;
    };
    for (const Case& c :
         {Case{"C:\\FILES\\EXACT", "exact", 0}, Case{"C:\\FILES\\CASES", "mixed", 1}}) {
        // A listing kept from the previous case would hide a read, so each case starts with an
        // empty folder cache.
        host::folder_cache().clear();
        Area area;
        area.number = 1;
        set_area_paths(area, c.directory);
        // This form of the check leaves the list it found open in the reader; its first line tells
        // which of the files was picked.
        host::TextReader files_bbs;
        const auto before = host::folder_cache().reads();
        ASSERT_FALSE(check_area(area, files_bbs)) << c.directory;
        EXPECT_EQ(host::folder_cache().reads() - before, c.reads) << c.directory;
        EXPECT_TRUE(area.has(AREA_FILES_BBS)) << c.directory;
        std::string line;
        ASSERT_TRUE(files_bbs.read_line(line)) << c.directory;
        EXPECT_EQ(line, c.first_line) << c.directory;
    }
}

TEST_F(LoadConfiguration, DamagedOrOldCachesAreRebuiltSilently) {
    sample::write_sample_bbs(dir.path(), sample::standard_sample("1.10"));
    start();
    // Each pass damages the cache that the previous pass had rebuilt, so one wrong byte at a time
    // has to be enough for rejection.
    for (auto damage : {std::pair<std::size_t, char>{84, 'Y'}, {2, 79}, {0, 'X'}}) {
        std::string cache = dir.read("Tarn-Kel.prm");
        cache[damage.first] = damage.second;
        // Writing the file also makes it newer than the control file, so only its content can
        // cause the rebuild.
        dir.write("Tarn-Kel.prm", cache);
        EXPECT_EQ(start(), UPDATED) << damage.first;
        EXPECT_EQ(find_area(2)->description, "Utilities");
    }
    // A cache cut to 200 bytes is rejected as well, and the start after that finds a whole one
    // again.
    dir.write("Tarn-Kel.prm", dir.read("Tarn-Kel.prm").substr(0, 200));
    EXPECT_EQ(start(), UPDATED);
    EXPECT_EQ(start(), "");
}

TEST_F(LoadConfiguration, RunStateDoesNotReachTheCache) {
    sample::write_sample_bbs(dir.path(), sample::standard_sample("1.10"));
    // start() cannot be used for this first load, as its reset would undo the values preset below.
    test::reset_config_state();
    settings().operator_level = 0x50;  // as a last-user record of the first pass leaves it
    settings().mode_flags = 0x0002;
    run_state().control_file = "C:\\Tarn-Kel.cfg";
    run_state().list_mode = true;
    load_configuration();
    // Loads from the cache just written: had the preset 0x50 been stored, it would come back here
    // instead of 0xD0.
    start();
    EXPECT_EQ(settings().operator_level, 0xD0);
    EXPECT_EQ(settings().mode_flags & 0x0002, 0);
}

TEST_F(LoadConfiguration, ScreenBitsFoundAtStartSurviveTheParseAndTheCache) {
    sample::write_sample_bbs(dir.path(), sample::standard_sample("1.10"));  // "local color"
    for (int run = 0; run < 2; ++run) {  // parsed, then from the cache
        test::reset_config_state();
        // Set between reset and load, which is why this loop does not go through start().
        screen().adapter_flags = DISP_BIOS | DISP_COLOUR;  // as init_display finds a colour screen
        settings().local_flags |= screen().adapter_flags;
        run_state().control_file = "C:\\Tarn-Kel.cfg";
        run_state().list_mode = true;
        display.take();
        load_configuration();
        // Output in run 0 and none in run 1 confirms that the second pass really took the cache.
        EXPECT_EQ(display.take().empty(), run == 1);
        EXPECT_EQ(settings().local_flags, DISP_BIOS | DISP_COLOUR) << run;
    }
}

TEST_F(LoadConfiguration, ARemovedEgaLineNoLongerSetsTheLineMode) {
    sample::write_sample_bbs(dir.path(), sample::standard_sample("1.10"));
    const std::string control = dir.read("Tarn-Kel.cfg");
    dir.write("Tarn-Kel.cfg", control + "ega 43\n");
    make_newer("C:\\Tarn-Kel.cfg");
    start();
    // The mode is one less than the number of lines given: 43 becomes 42. The cache keeps it in
    // the byte at offset 36.
    EXPECT_EQ(screen().line_mode, 42);
    EXPECT_EQ(dir.read("Tarn-Kel.prm")[36], 42);
    dir.write("Tarn-Kel.cfg", control);
    // Rewriting the file has set its time back to the present, so it is moved ahead again to count
    // as newer than the cache.
    shift_time("C:\\Tarn-Kel.cfg", 20);
    EXPECT_EQ(start(), UPDATED);
    // The old 42 must not survive from the previous cache, neither on the screen nor in the new
    // file.
    EXPECT_EQ(screen().line_mode, 0);
    EXPECT_EQ(dir.read("Tarn-Kel.prm")[36], 0);
}

TEST_F(LoadConfiguration, NewerAreaFileIsReadAgain) {
    sample::write_sample_bbs(dir.path(), sample::standard_sample("1.10"));
    start();
    sample::write_dos_file(dir.path(), "C:\\SYSTEM02.DAT",
                           sample::system_dat_record(0x60, "C:\\FILES\\UTILS", "Tools"));
    // Only the area's own file is newer; the control file is untouched, so the times of area files
    // count too.
    make_newer("C:\\SYSTEM02.DAT");
    EXPECT_EQ(start(), UPDATED);
    EXPECT_EQ(find_area(2)->description, "Tools");
    EXPECT_EQ(find_area(2)->privilege, 0x60);
}

TEST_F(LoadConfiguration, AreaChecksDrivesAndBrokenAreaFiles) {
    sample::SampleBbs bbs = sample::standard_sample("1.10");
    bbs.control_file += "assign D = C\n";
    sample::SampleArea moved;
    moved.number = 20;
    moved.directory = "D:\\FILES\\GAMES";  // checked and used as C:\FILES\GAMES
    moved.make_directory = false;
    sample::SampleArea gone;
    gone.number = 21;
    gone.directory = "C:\\FILES\\GONE";
    gone.make_directory = false;
    sample::SampleArea bare;
    bare.number = 22;
    bare.directory = "C:";
    bare.make_directory = false;
    sample::SampleArea no_dir;
    no_dir.number = 23;
    no_dir.make_directory = false;
    sample::SampleArea no_list;
    no_list.number = 24;
    no_list.directory = "C:\\FILES\\EMPTY\\";
    no_list.write_files_bbs = false;
    bbs.areas.insert(bbs.areas.end(), {moved, gone, bare, no_dir, no_list});
    sample::write_sample_bbs(dir.path(), bbs);
    // The literal ends at its zero byte when taken as a C string, so one byte is written. That is
    // the "1 of 512 bytes" expected below.
    sample::write_dos_file(dir.path(), "C:\\SYSTEM30.DAT", "\x6e\x00garbage");
    sample::write_dos_file(dir.path(), "C:\\SYSTEM31.DAT", "");
    // Four bytes are also less than a record, yet this file is reported as invalid, not as cut
    // short.
    sample::write_dos_file(dir.path(), "C:\\SYSTEM32.DAT", "junk");

    // Loaded without start() because list mode would suppress the "return to continue" line that
    // is checked here.
    test::reset_config_state();
    run_state().control_file = "C:\\Tarn-Kel.cfg";
    display.take();
    load_configuration();
    std::string out = display.take();
    EXPECT_THAT(out, HasSubstr("area 21 C:\\FILES\\GONE\t"));
    EXPECT_THAT(out, HasSubstr("area 24 C:\\FILES\\EMPTY\\FILES.BBS\t"));
    // The message line ends each of these texts, which end in a line feed of their own.
    EXPECT_THAT(out, HasSubstr("C:\\SYSTEM32.DAT not a valid system file\n\n"));
    // Files shorter than their record: what is missing is never read as 0.
    EXPECT_THAT(out, HasSubstr("C:\\SYSTEM30.DAT cut short: 1 of 512 bytes, the version at "
                               "offset 0 is missing\n"));
    EXPECT_THAT(out, HasSubstr("C:\\SYSTEM31.DAT cut short: 0 of 512 bytes"));
    // The text after the tab is the system's own error message, so the pattern accepts any
    // wording; its dots stand in for the backslashes.
    EXPECT_THAT(out, ::testing::ContainsRegex("area 21 C:.FILES.GONE\t[^\n]+\n\n"));
    EXPECT_THAT(out, HasSubstr("non-fatal errors found - return to continue\n"));

    EXPECT_EQ(find_area(20)->directory, "C:\\FILES\\GAMES");
    EXPECT_TRUE(find_area(20)->has(AREA_DIR_EXISTS));
    EXPECT_TRUE(find_area(21)->directory.empty());
    // A bare drive is a usable directory. It has no last folder name, hence the offset 0.
    EXPECT_EQ(find_area(22)->directory, "C:");
    EXPECT_EQ(find_area(22)->name_offset, 0);
    EXPECT_TRUE(find_area(22)->has(AREA_DIR_EXISTS));
    EXPECT_TRUE(find_area(24)->has(AREA_DIR_EXISTS));
    EXPECT_FALSE(find_area(24)->has(AREA_FILES_BBS));
    // The trailing backslash of the configured path is dropped.
    EXPECT_EQ(find_area(24)->directory, "C:\\FILES\\EMPTY");
    EXPECT_TRUE(find_area(23)->directory.empty());
    // The digits in the file name are hexadecimal: 30 is area 48 in decimal.
    ASSERT_NE(find_area(0x30), nullptr);  // SYSTEM30.DAT is area 0x30
    EXPECT_EQ(find_area(0x30)->directory, "");

    start();  // from the cache: only the usable areas are there
    EXPECT_EQ(find_area(21), nullptr);
    EXPECT_EQ(find_area(23), nullptr);
    // A missing FILES.BBS alone does not keep an area out of the cache; areas 21 and 23 are absent
    // because they have no directory.
    EXPECT_NE(find_area(24), nullptr);

    // A run whose area is fixed (-a, or a caller's record that may not change areas) runs
    // unattended and never waits there, also while the cache is rebuilt.
    for (bool by_option : {true, false}) {
        // The cache holds no unusable areas, so only a rebuild reports area 21 again.
        make_newer("C:\\Tarn-Kel.cfg");
        // List mode stays off after this reset, so the fixed area is the only thing that can
        // suppress the prompt.
        test::reset_config_state();
        run_state().control_file = "C:\\Tarn-Kel.cfg";
        (by_option ? run_state().area_given : run_state().caller_area_fixed) = true;
        display.take();
        load_configuration();
        const std::string again = display.take();
        EXPECT_THAT(again, HasSubstr("area 21 C:\\FILES\\GONE\t"));
        EXPECT_THAT(again, Not(HasSubstr("non-fatal errors found"))) << by_option;
    }
}

TEST_F(LoadConfiguration, OldAreaOnABareDriveWithoutDirBbs) {
    sample::SampleBbs bbs = sample::standard_sample("1.03");
    sample::SampleArea bare;
    bare.number = 22;
    bare.directory = "C:";
    bare.make_directory = false;  // nor a DIR.BBS
    bbs.areas.push_back(bare);
    sample::write_sample_bbs(dir.path(), bbs);
    // A backslash is put between the bare drive and the file name. The missing file is reported
    // but costs the area only its description.
    EXPECT_THAT(start(), HasSubstr("C:\\DIR.BBS not found\n\n"));
    ASSERT_NE(find_area(22), nullptr);
    EXPECT_EQ(find_area(22)->name_offset, 0);
    EXPECT_EQ(find_area(22)->description, "");
    EXPECT_TRUE(find_area(22)->has(AREA_DIR_EXISTS));
}

TEST_F(LoadConfiguration, SysfileAreasAndHighestNumber) {
    sample::SampleBbs bbs = sample::standard_sample("1.70");
    // Sets the highest and the lowest of 32 bits, so a narrowed or sign-extended value would show.
    bbs.areas[2].locks = 0x80000001;
    sample::write_sample_bbs(dir.path(), bbs);
    start();
    // The highest number in use, not the count of four areas.
    EXPECT_EQ(settings().highest_area, 10);
    EXPECT_EQ(find_area(3)->locks, 0x80000001u);
    EXPECT_EQ(find_area(3)->files_bbs, "C:\\FILES\\GAMES\\FILES.BBS");
    // An area added to sysfile.dat changes the count: the table is read again.
    bbs.areas.push_back(bbs.areas[0]);
    bbs.areas.back().number = 40;
    sample::write_sample_bbs(dir.path(), bbs);
    EXPECT_EQ(start(), UPDATED);
    EXPECT_NE(find_area(40), nullptr);
    EXPECT_EQ(settings().highest_area, 40);
}

TEST_F(LoadConfiguration, ControlFileSearch) {
    sample::write_sample_bbs(dir.path(), sample::standard_sample("1.10"));
    // The trailing blanks are ignored, and no second backslash is added after the root.
    test::ScopedEnv home{"TARN-KEL", "C:\\  "};
    start("");  // none in the current directory: the one in TARN-KEL's directory
    EXPECT_EQ(run_state().control_file, "C:\\Tarn-Kel.cfg");
    {
        // TARN_KEL, which a POSIX shell can export, names the same folder; TARN-KEL wins.
        fs::create_directories(host("C:\\TK"));
        fs::copy_file(host("C:\\Tarn-Kel.cfg"), host("C:\\TK\\Tarn-Kel.cfg"));
        test::ScopedEnv hyphen{"TARN-KEL", nullptr};
        test::ScopedEnv underscore{"TARN_KEL", "C:\\TK"};
        start("");
        EXPECT_EQ(run_state().control_file, "C:\\TK\\Tarn-Kel.cfg");
        test::ScopedEnv both{"TARN-KEL", "C:\\"};
        start("");
        EXPECT_EQ(run_state().control_file, "C:\\Tarn-Kel.cfg");
    }

    // Only the lines between begin and end apply: "tarn 1.03" before the block and "quiet no"
    // after it must have no effect.
    dir.write("HALCYON.CFG",
              "tarn 1.03\r\nbegin tarn-kel\r\ntarn 1.10\r\nquiet yes\r\n"
              "end tarn-kel\r\nquiet no\r\n");
    test::ScopedEnv shared{"HALCYON", "C:\\HALCYON.CFG"};
    // HALCYON takes precedence even over a control file named explicitly, so it does not matter
    // that OTHER.CFG was never written.
    start("C:\\OTHER.CFG");
    EXPECT_EQ(run_state().control_file, "C:\\HALCYON.CFG");
    EXPECT_EQ(settings().quiet, 1);
    EXPECT_EQ(settings().bbs_kind, BBS_KIND_110);
    EXPECT_TRUE(fs::exists(host("C:\\HALCYON.prm")));

    // With no tarn-kel block at all the start ends with code 8. The newer time keeps HALCYON.prm
    // from the start above from being used instead.
    dir.write("HALCYON.CFG", "tarn 1.10\r\n");
    make_newer("C:\\HALCYON.CFG");
    // The death test runs the start in a child process, so the exit does not end the test program.
    EXPECT_EXIT(start("C:\\OTHER.CFG"), ::testing::ExitedWithCode(8), "");
}

TEST_F(LoadConfiguration, MissingControlFileEndsWithCode4) {
    EXPECT_EXIT(start("C:\\NONE.CFG"), ::testing::ExitedWithCode(4), "");
}

TEST_F(LoadConfiguration, ControlFileThatIsAFolderCannotBeOpened) {
    sample::write_sample_bbs(dir.path(), sample::standard_sample("1.10"));
    fs::remove(host("C:\\Tarn-Kel.cfg"));
    // The name exists, so the search succeeds and only the opening fails: code 7, not the 4 of a
    // missing file.
    fs::create_directory(host("C:\\Tarn-Kel.cfg"));
    EXPECT_EXIT(start(), ::testing::ExitedWithCode(7), "Unable to open configuration file");
}

TEST(CachePath, TheFileNameIsCutAtItsFirstDot) {
    // A dot in a folder's name stays: the cache lies beside its control file.
    EXPECT_EQ(cache_path_for("C:\\BBS.V2\\TK.CFG"), "C:\\BBS.V2\\TK.prm");
    EXPECT_EQ(cache_path_for("/srv/bbs.v2/Tarn-Kel.cfg"), "/srv/bbs.v2/Tarn-Kel.prm");
    // With no dot to cut at, the extension is simply appended.
    EXPECT_EQ(cache_path_for("C:\\BBS.V2\\CONTROL"), "C:\\BBS.V2\\CONTROL.prm");
    EXPECT_EQ(cache_path_for("TK.OLD.CFG"), "TK.prm");
    EXPECT_EQ(cache_path_for("Tarn-Kel.cfg"), "Tarn-Kel.prm");
    EXPECT_EQ(cache_path_for("C:\\TK\\CONTROL"), "C:\\TK\\CONTROL.prm");
}

class LocateBbs : public LoadConfiguration {
  protected:
    // Takes the numeric version kind as RootRules uses it: 0 for 1.03, 1 for 1.10 and 2 for 1.20.
    // The display is emptied first so that messages belong to this call.
    std::string root(int kind) {
        test::reset_config_state();
        settings().bbs_kind = static_cast<std::uint16_t>(kind);
        display.take();
        locate_bbs();
        return run_state().bbs_root;
    }
};

TEST_F(LocateBbs, RootRules) {
    sample::write_dos_file(
        dir.path(), "C:\\BBS\\TARN.PRM",
        sample::bbs_parameter_file(2, "C:\\TARNBBS\\", std::string(300, 'u'), "C:\\USERS"));
    sample::write_dos_file(dir.path(), "C:\\BBS\\OLD.CFG", sample::bbs_parameter_file(1, ""));
    sample::write_dos_file(dir.path(), "C:\\BBS\\WRONG.PRM", sample::bbs_parameter_file(1, "X"));
    {
        // No extension given, so .prm is added, and TARN.PRM is found although its case differs.
        test::ScopedEnv t{"TARN", "C:\\BBS\\TARN"};
        EXPECT_EQ(root(2), "C:\\TARNBBS\\");
        // The file holds 300 characters; the loaded name is cut to 256.
        EXPECT_EQ(bbs_parameters().default_uploader, std::string(256, 'u'));
        EXPECT_EQ(bbs_parameters().lastuser_directory, "C:\\USERS");
        EXPECT_EQ(root(0), "");           // 1.03: nothing is read
        EXPECT_EQ(root(1), "C:\\BBS\\");  // a 1.20 file for 1.10: its directory
    }
    {
        // A name that already has an extension is used as it is.
        test::ScopedEnv t{"TARN", "C:\\BBS\\OLD.CFG"};
        EXPECT_EQ(root(1), "C:\\BBS\\");  // root offset 0: the file's directory
    }
    {
        test::ScopedEnv t{"TARN", "C:\\BBS\\NOPE"};
        // A missing parameter file leaves the root empty and is reported, but does not end the
        // program.
        EXPECT_EQ(root(1), "");
        EXPECT_THAT(display.text(), HasSubstr("unable to locate C:\\BBS\\NOPE.prm\n"));
    }
    {
        // A dot in a folder's name is no extension: ".prm" is still added.
        sample::write_dos_file(dir.path(), "C:\\BBS.V2\\TARN.PRM",
                               sample::bbs_parameter_file(1, ""));
        test::ScopedEnv t{"TARN", "C:\\BBS.V2\\TARN"};
        EXPECT_EQ(root(1), "C:\\BBS.V2\\");
    }
    {
        test::ScopedEnv t{"TARN", nullptr};
        // Without TARN the root falls back to the current directory.
        EXPECT_EQ(root(1), host::current_directory());
    }
}

}  // namespace
}  // namespace tk
