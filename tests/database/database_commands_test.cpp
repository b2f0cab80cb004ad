// The editor's commands on listings of the files database, run on scripted keys: copy and
// move into another area (held or not), what reaches the destination's records, the name
// index and the disk, and what stays of the source line; the commands that change a line in
// place (rename, set date, archive date) and reach the HOLD file; an area whose directory is
// gone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>

#include "btree/cbtree.h"
#include "config/settings.h"
#include "database/database_fixture.h"
#include "database/reindex.h"
#include "editor/area_picker.h"
#include "editor/command_loop.h"
#include "editor/editor_metrics.h"
#include "editor/editor_run.h"
#include "editor/listing/file_paths.h"
#include "editor/listing/listing.h"
#include "editor/listing/listing_line.h"
#include "host/clock.h"
#include "host/dos_time.h"
#include "host/write_fault.h"
#include "runtime/run_state.h"
#include "sample-bbs/sample_bbs.h"
#include "term/diagnostics.h"
#include "term/display.h"
#include "test_support/btree_checker.h"
#include "test_support/fake_terminal.h"

namespace tk::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

const std::string DOWN = "+";
std::string downs(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += DOWN;
    return s;
}

class DatabaseEditing : public DatabaseFixture {
  protected:
    std::optional<FakeTerminal> term;

    // Starts the program on the sample with a headless screen and every right.
    void begin() {
        start();
        settings().option_flags |= RIGHTS_ALL;
        settings().operator_level = 0xFF;
        term.emplace();
        diagnostics().sleep_ms = [](int) {};
        session.metrics = compute_screen_metrics(run_state(), screen().last_row, screen().last_col,
                                                 settings().date_format);
    }
    // Loads the area and runs the command loop on `keys` (which must leave it).
    void edit(int number, const std::string& keys) {
        term->type(keys);
        ASSERT_TRUE(load_area(session, number));
        edit_area(session);
    }
    std::string host(const std::string& dos_path) const {
        return sample::host_path_in(dir.path(), dos_path);
    }
    // Area 1 held with FAR.ZIP first, a file that lies in `far_dir` (an alternate path).
    // `host_dir`: where that folder lies (for a drive other than C).
    void far_entry_in_area_1(const std::string& far_dir = "C:\\FILES\\FAR",
                             const std::string& host_dir = "") {
        if (host_dir.empty()) {
            sample::write_dos_file(dir.path(), far_dir + "\\FAR.ZIP", "far bytes");
        } else {
            fs::create_directories(host_dir);
            std::ofstream(host_dir + "/FAR.ZIP", std::ios::binary) << "far bytes";
            sample::set_file_time(host_dir + "/FAR.ZIP", sample::sample_file_time());
        }
        db::FileRecord far = entry("FAR.ZIP", "Far away");
        far.area = 1;
        far.alternate_path = far_dir;
        far.uploader = "Someone";
        far.privilege = area(1).privilege;
        std::vector<db::FileRecord> one = records(1);
        one.insert(one.begin(), far);
        ASSERT_TRUE(db::save_area_records(area(1), one));
    }
    const db::FileRecord* find(const std::vector<db::FileRecord>& rs, const std::string& name) {
        for (const db::FileRecord& r : rs)
            if (r.name == name) return &r;
        return nullptr;
    }
    IndexCheck names() {
        IndexCheck check = check_index_file(dir.path() + "/filesbbs.ndx", cb_default_compare);
        EXPECT_TRUE(check.ok()) << check.report();
        return check;
    }
};

TEST_F(DatabaseEditing, ACopyIntoAnUnheldAreaIsAppendedToTheDataFileAndIndexed) {
    begin();
    far_entry_in_area_1();
    const std::string hold = file("FA00001.TMP");
    const long end = db::files_database().data_length;
    edit(1, "ca\r3\rq");

    EXPECT_EQ(dir.read("FILES/GAMES/FAR.ZIP"), "far bytes");
    EXPECT_EQ(dir.read("FILES/FAR/FAR.ZIP"), "far bytes");
    EXPECT_FALSE(db::is_held(3));
    const std::vector<db::FileRecord> three = records(3, false);
    ASSERT_THAT(shown(3), ElementsAre("TETRIS.ZIP", "FAR.ZIP"));
    const db::FileRecord& copy = three[1];
    EXPECT_EQ(copy.area, 3);
    EXPECT_EQ(copy.alternate_path, "");  // the copy lies in the area's own directory
    EXPECT_EQ(copy.description, "Far away");
    EXPECT_EQ(copy.uploader, "Someone");
    EXPECT_EQ(copy.flags, db::REC_FILE);
    EXPECT_EQ(records(3)[1].flags, db::REC_FILE);  // found there
    EXPECT_THAT(names().pairs,
                ::testing::Contains(IndexPair{"FAR.ZIP", static_cast<std::int32_t>(end)}));
    // The source line is untouched: nothing to save, its alternate path stays.
    EXPECT_EQ(file("FA00001.TMP"), hold);
}

TEST_F(DatabaseEditing, AMoveIntoAHeldAreaGoesToItsHoldFileAndTheLineLeaves) {
    begin();
    far_entry_in_area_1();
    ASSERT_TRUE(db::save_area_records(area(3), records(3)));
    const std::string data = file("filesbbs.dat"), ndx = file("filesbbs.ndx");
    edit(1, "ma\r3\rq");

    EXPECT_EQ(dir.read("FILES/GAMES/FAR.ZIP"), "far bytes");
    EXPECT_FALSE(fs::exists(host("C:\\FILES\\FAR\\FAR.ZIP")));
    EXPECT_THAT(shown(3), ElementsAre("TETRIS.ZIP", "FAR.ZIP"));
    const std::vector<db::FileRecord> three = records(3);
    const db::FileRecord* moved = find(three, "FAR.ZIP");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->flags, db::REC_FILE);
    EXPECT_EQ(moved->alternate_path, "");
    EXPECT_EQ(moved->description, "Far away");
    EXPECT_EQ(find(records(1), "FAR.ZIP"), nullptr);  // saved without it
    // A held destination leaves the data file and the name index alone.
    EXPECT_EQ(file("filesbbs.dat"), data);
    EXPECT_EQ(file("filesbbs.ndx"), ndx);
}

TEST_F(DatabaseEditing, AMovedFileTheDestinationCannotListGoesBackAndItsLineStays) {
    begin();
    far_entry_in_area_1();
    ASSERT_TRUE(db::save_area_records(area(3), records(3)));
    const std::string hold3 = file("FA00003.TMP"), hold1 = file("FA00001.TMP");
    term->capture_at_key(7);  // ESC after the move
    {
        host::WriteFailureScope full(0);  // the HOLD file of area 3 cannot be written
        // Enter after the report that the file is back; ESC asks, Q leaves without saving.
        edit(1, "ma\r3\r\r\x1bq");
    }
    EXPECT_EQ(file("FA00003.TMP"), hold3);
    EXPECT_EQ(file("FA00001.TMP"), hold1);
    EXPECT_FALSE(exists("FILES/GAMES/FAR.ZIP"));
    EXPECT_EQ(dir.read("FILES/FAR/FAR.ZIP"), "far bytes");  // back where its record says
    const std::string line = term->captured_row(2);         // the first line of the listing
    EXPECT_NE(line.find("FAR.ZIP"), std::string::npos) << line;
    EXPECT_EQ(line.find("MISSING"), std::string::npos) << line;
    EXPECT_NE(line.find("Far away"), std::string::npos) << line;
}

// A move across filesystems whose destination cannot list the file: the copy made there
// goes again, the source stays where its line and record say.
TEST_F(DatabaseEditing, ACopyTheDestinationCannotListGoesAgain) {
    char shm_template[] = "/dev/shm/tk-dbmove-XXXXXX";
    if (!fs::is_directory("/dev/shm") || !::mkdtemp(shm_template))
        GTEST_SKIP() << "no second filesystem (/dev/shm) here";
    struct Cleanup {
        std::string dir;
        ~Cleanup() { fs::remove_all(dir); }
    } cleanup{shm_template};
    struct stat shm {
    }, here{};
    if (::stat(cleanup.dir.c_str(), &shm) != 0 || ::stat(dir.path().c_str(), &here) != 0 ||
        shm.st_dev == here.st_dev)
        GTEST_SKIP() << "/dev/shm is on the same filesystem as " << dir.path();
    ScopedEnv drives2{"TARN_KEL_DRIVES", "C=" + dir.path() + ";D=" + cleanup.dir};
    begin();
    far_entry_in_area_1("D:\\FAR", cleanup.dir + "/FAR");
    static DatabaseListings real;
    real = session.database;
    session.database.add_line = [](Area&, const ListingLine&) { return false; };  // refused
    run_state().list_mode = false;  // the report waits for Enter
    term->capture_at_key(6);
    edit(1, "ma\r3\r\rq");
    session.database = real;
    const int prompt = run_state().prompt_row;
    EXPECT_NE(term->captured_row(prompt).find("stays in its folder"), std::string::npos)
        << term->captured_row(prompt);
    EXPECT_FALSE(exists("FILES/GAMES/FAR.ZIP"));
    EXPECT_TRUE(fs::exists(cleanup.dir + "/FAR/FAR.ZIP"));
}

TEST_F(DatabaseEditing, AMoveWhoseSourceCannotBeDeletedKeepsTheLineWhole) {
    // The source on another filesystem: the move copies and then deletes.
    char shm_template[] = "/dev/shm/tk-dbmove-XXXXXX";
    if (!fs::is_directory("/dev/shm") || !::mkdtemp(shm_template))
        GTEST_SKIP() << "no second filesystem (/dev/shm) here";
    struct Cleanup {
        std::string dir;
        ~Cleanup() { fs::remove_all(dir); }
    } cleanup{shm_template};
    struct stat shm {
    }, here{};
    if (::stat(cleanup.dir.c_str(), &shm) != 0 || ::stat(dir.path().c_str(), &here) != 0 ||
        shm.st_dev == here.st_dev)
        GTEST_SKIP() << "/dev/shm is on the same filesystem as " << dir.path();
    ScopedEnv drives2{"TARN_KEL_DRIVES", "C=" + dir.path() + ";D=" + cleanup.dir};
    begin();
    far_entry_in_area_1("D:\\FAR", cleanup.dir + "/FAR");
    // Once the record is added, the source becomes something unlink refuses (even as root).
    static DatabaseListings real;
    static std::string source;
    real = session.database;
    source = cleanup.dir + "/FAR/FAR.ZIP";
    session.database.add_line = [](Area& a, const ListingLine& line) {
        const bool added = real.add_line(a, line);
        fs::remove(source);
        fs::create_directory(source);
        return added;
    };
    run_state().list_mode = false;  // the failure waits for Enter
    term->capture_at_key(6);
    edit(1, "ma\r3\r\rq");
    session.database = real;

    const int prompt = run_state().prompt_row;
    EXPECT_NE(term->captured_row(prompt).find("unable to delete file"), std::string::npos)
        << term->captured_row(prompt);
    EXPECT_EQ(dir.read("FILES/GAMES/FAR.ZIP"), "far bytes");
    const std::vector<db::FileRecord> three = records(3, false);
    const db::FileRecord* copy = find(three, "FAR.ZIP");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->alternate_path, "");
    const std::vector<db::FileRecord> one = records(1, false);
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one[0].name, "FAR.ZIP");
    EXPECT_EQ(one[0].alternate_path, "D:\\FAR");
    EXPECT_EQ(one[0].description, "Far away");
    EXPECT_EQ(one[0].uploader, "Someone");
}

TEST_F(DatabaseEditing, ACopyWithinTheAreaNamesTheSameFile) {
    begin();
    far_entry_in_area_1();
    edit(1, "c\rq");
    const std::vector<db::FileRecord> one = records(1, false);
    ASSERT_GE(one.size(), 2u);
    const db::FileRecord &copy = one[0], &far = one[1];
    EXPECT_EQ(copy.name, "FAR.ZIP");
    EXPECT_EQ(copy.alternate_path, "C:\\FILES\\FAR");
    EXPECT_EQ(copy.uploader, "Someone");
    EXPECT_NE(far.file_time, 0);
    EXPECT_EQ(copy.file_time, far.file_time);
    EXPECT_EQ(copy.upload_date, far.upload_date);
    EXPECT_EQ(copy.upload_time, far.upload_time);
    EXPECT_EQ(records(1)[0].flags, db::REC_FILE);  // found where it lies
}

TEST_F(DatabaseEditing, WhatACopiedLineBecomesInTheDestination) {
    // Area 1's lines: 10 and 11 the matches of *.TXT, 12 the orphan ORPHAN.ARC.
    struct Case {
        int line;
        bool held;
        std::vector<std::string> three;  // what area 3 shows afterwards
        std::uint16_t flags;             // of its new record, as stored
    } cases[] = {
        {11, false, {"TETRIS.ZIP", "README.TXT"}, db::REC_FILE},  // a match: an entry there
        {11, true, {"TETRIS.ZIP", "README.TXT"}, db::REC_FILE},
        {12, false, {"TETRIS.ZIP"}, 0},  // an orphan is not added, as to FILES.BBS
        {12, true, {"TETRIS.ZIP"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + (c.held ? " held" : ""));
        fs::remove_all(dir.path());
        sample::write_sample_bbs(dir.path(), sample::standard_sample("1.20"));
        begin();
        if (c.held) {
            ASSERT_TRUE(db::save_area_records(area(3), records(3)));
        }
        edit(1, downs(c.line) + "ca\r3\rq");
        EXPECT_EQ(shown(3), c.three);
        const std::vector<db::FileRecord> three = records(3, false);
        if (c.flags) {
            EXPECT_EQ(three.back().flags, c.flags);
        }
        // After the re-index the records are where the next run finds them.
        db::reindex();
        start();
        EXPECT_EQ(shown(3), c.three);
    }
}

// A ZIP archive of one member with that date and time.
std::string zip_of_one(std::uint16_t date, std::uint16_t time) {
    std::string h("PK\x03\x04", 4);
    h += std::string(26, '\0');
    h[4 + 6] = static_cast<char>(time & 0xFF), h[4 + 7] = static_cast<char>(time >> 8);
    h[4 + 8] = static_cast<char>(date & 0xFF), h[4 + 9] = static_cast<char>(date >> 8);
    h[4 + 22] = 1;
    return h + "A";
}

TEST_F(DatabaseEditing, RenameAndTheDateCommandsReachTheHoldFile) {
    constexpr std::uint16_t MAY_1_1991 = (11 << 9) | (5 << 5) | 1,
                            HALF_PAST_12 = 12 << 11 | 30 << 5;
    std::tm noon{};
    noon.tm_year = 126, noon.tm_mon = 11, noon.tm_mday = 20, noon.tm_hour = 12;
    host::ScopedClock clock(std::mktime(&noon));
    constexpr std::uint16_t DEC_20_2026 = (46 << 9) | (12 << 5) | 20, NOON = 12 << 11;
    struct Case {
        std::string keys;  // on line 6, TARNKEL.ZIP
        std::string name;
        std::uint16_t date, time;
    } cases[] = {
        {"r\x19TARN2.ZIP\r", "TARN2.ZIP", 0, 0},
        {"b", "TARNKEL.ZIP", DEC_20_2026, NOON},
        {"\x02", "TARNKEL.ZIP", MAY_1_1991, HALF_PAST_12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.date));
        fs::remove_all(dir.path());
        sample::write_sample_bbs(dir.path(), sample::standard_sample("1.20"));
        dir.write("FILES/UPLOADS/TARNKEL.ZIP", zip_of_one(MAY_1_1991, HALF_PAST_12));
        begin();
        const db::FileRecord before = records(1)[6];
        ASSERT_EQ(before.name, "TARNKEL.ZIP");
        edit(1, downs(6) + c.keys + "q");
        EXPECT_TRUE(db::is_held(1));
        const db::FileRecord after = records(1, false)[6];  // as the HOLD file has it
        EXPECT_EQ(after.name, c.name);
        EXPECT_EQ(after.description, before.description);
        EXPECT_EQ(after.uploader, before.uploader);
        EXPECT_EQ(fs::exists(host("C:\\FILES\\UPLOADS\\" + c.name)), true);
        host::DosStamp on_disk;
        ASSERT_TRUE(host::file_stamp("C:\\FILES\\UPLOADS\\" + c.name, on_disk));
        EXPECT_EQ(after.file_date, on_disk.date);
        EXPECT_EQ(after.file_time, on_disk.time);
        if (c.date) {
            EXPECT_EQ(on_disk.date, c.date);
            EXPECT_EQ(on_disk.time, c.time);
        } else {
            EXPECT_FALSE(fs::exists(host("C:\\FILES\\UPLOADS\\TARNKEL.ZIP")));
        }
    }
}

TEST_F(DatabaseEditing, AnAreaWhoseDirectoryIsGoneIsOfferedAndLoaded) {
    fs::remove_all(host("C:\\FILES\\GAMES"));
    sample::write_dos_file(dir.path(), "C:\\TETRIS.ZIP", "not the area's");
    begin();
    ASSERT_FALSE(area(3).has(AREA_DIR_EXISTS));
    // Its records show, as missing files; no other folder is looked in for files or orphans.
    const std::vector<db::FileRecord> three = records(3);
    ASSERT_EQ(three.size(), 1u);
    EXPECT_EQ(three[0].name, "TETRIS.ZIP");
    EXPECT_EQ(three[0].flags, db::REC_FILE | db::REC_MISSING);
    ASSERT_TRUE(load_area(session, 3));
    EXPECT_EQ(session.listing.count(), 1);
    // The commands find no file of its lines but those with an alternate path.
    ListingLine line = session.listing.line_at(0);
    EXPECT_EQ(line_file_path(line, area(3)), "");
    line.alternate_path = "C:\\FILES\\UTILS";
    EXPECT_EQ(line_file_path(line, area(3)), "C:\\FILES\\UTILS\\TETRIS.ZIP");

    term->type("3\r");
    EXPECT_EQ(pick_area(session), 3);
    term->type("\x1b");
    run_state().current_area = 3;  // -a 3
    term->capture_at_key(1);
    EXPECT_EQ(run_editor(), 0);
    bool listed = false;
    for (int r = 0; r < 25; ++r)
        listed = listed || term->captured_row(r).find("TETRIS.ZIP") != std::string::npos;
    EXPECT_TRUE(listed);
}

}  // namespace
}  // namespace tk::test
