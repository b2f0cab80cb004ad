// Damaged records, HOLD files that cannot be read and writes that fail while re-indexing:
// the run ends with exit code -1 before anything is written over the data, or an add is
// refused, and the data file, its indexes and every HOLD file stay byte for byte.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "btree/cbtree.h"
#include "database/database_fixture.h"
#include "database/reindex.h"
#include "database/stored_layout.h"
#include "host/write_fault.h"
#include "test_support/btree_checker.h"
#include "test_support/child_run.h"
#include "test_support/permission_bits.h"
#include "test_support/program_run.h"

namespace tk::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class DamagedData : public DatabaseFixture {
  protected:
    const std::vector<std::string> kSet = {"filesbbs.dat", "filesbbs.adx", "filesbbs.ndx"};
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            const std::string name = e.path().filename().string();
            if (name.rfind("filesbbs.", 0) == 0 || name.rfind("FA", 0) == 0)
                files[name] = dir.read(name);
        }
        return files;
    }
    // Offset of area 1's record for `name` in the data file.
    std::size_t record_at(const std::string& data, const std::string& name) {
        std::size_t at = 0;
        for (const std::string& r : split_records(data)) {
            if (r.compare(2, name.size() + 1, name + '\0') == 0) return at;
            at += r.size();
        }
        ADD_FAILURE() << name;
        return 0;
    }
};

// A description length past the end of the file, one of -1 and a data file cut inside a
// record: loading the area and the re-index of a run with another area held both end with
// -1 and leave every file as it was.
TEST_F(DamagedData, ADamagedRecordEndsTheRunBeforeAnythingIsWritten) {
    const std::string sample = file("filesbbs.dat");
    const std::size_t at = record_at(sample, "TARNKEL.ZIP");
    struct Damage {
        const char* what;
        std::function<void(std::string&)> apply;
    };
    const std::vector<Damage> damages = {
        {"description past the end", [&](std::string& d) { put(d, at + 36, 0x7FFF, 2); }},
        {"description length -1", [&](std::string& d) { put(d, at + 36, 0xFFFF, 2); }},
        {"uploader past the end", [&](std::string& d) { d.resize(at + 70); }},
    };
    for (const Damage& damage : damages) {
        std::string data = sample;
        damage.apply(data);
        dir.write("filesbbs.dat", data);
        for (const bool load_first : {true, false}) {
            for (const auto& e : fs::directory_iterator(dir.path()))
                if (e.path().filename().string().rfind("FA", 0) == 0) fs::remove(e.path());
            start();
            ASSERT_TRUE(db::save_area_records(area(3), records(3)));
            const auto before = snapshot();
            ChildResult r = run_child([&] {
                start();
                if (load_first) records(1);
                db::reindex();
                std::_Exit(0);
            });
            ASSERT_TRUE(WIFEXITED(r.status)) << damage.what;
            EXPECT_EQ(WEXITSTATUS(r.status), 255) << damage.what << r.err;
            EXPECT_EQ(snapshot(), before) << damage.what << " load " << load_first;
            EXPECT_TRUE(exists("FA00003.TMP"));
        }
    }
}

// The report names the record by what its head says; control characters in that name are
// data and never reach the screen.
TEST_F(DamagedData, TheReportShowsTheRecordsNameAsText) {
    start();
    db::FileRecord head;
    head.name = "BAD\x0c\x1b[2J";
    head.area = 7;
    display.take();
    db::report_bad_record(db::ReadResult::bad_texts, 65, "C:\\filesbbs.dat", head);
    EXPECT_EQ(display.take(),
              "data file read error at 65 in C:\\filesbbs.dat (record BAD??[2J of area 7): its "
              "text lengths run past the end of the file\n");
}

TEST_F(DamagedData, AHoldFileThatCannotBeReadWholeIsNeverWrittenOver) {
    start();
    ASSERT_TRUE(db::save_area_records(area(3), records(3)));
    ASSERT_TRUE(db::add_record_to_area(area(3), entry("ADDED.ZIP")));
    const std::string whole = file("FA00003.TMP");
    // Cut inside its last record, and its uploader length past the end.
    std::string uploader = whole;
    const std::vector<std::string> rs = split_records(whole);
    put(uploader, whole.size() - rs.back().size() + 39, 0xFF, 1);
    for (const std::string& damaged : {whole.substr(0, whole.size() - 3), uploader}) {
        dir.write("FA00003.TMP", damaged);
        EXPECT_FALSE(db::add_record_to_area(area(3), entry("REFUSED.ZIP")));
        EXPECT_EQ(file("FA00003.TMP"), damaged);
        ChildResult r = run_child([&] {
            records(3);
            std::_Exit(0);
        });
        ASSERT_TRUE(WIFEXITED(r.status));
        EXPECT_EQ(WEXITSTATUS(r.status), 255);
        EXPECT_EQ(file("FA00003.TMP"), damaged);
    }
    // A HOLD file that cannot be read at all: the add is refused too.
    dir.write("FA00003.TMP", whole);
    {
        PermissionBitsHold bits;
        ASSERT_TRUE(bits.holds());
        ::chmod((dir.path() + "/FA00003.TMP").c_str(), 0200);
        EXPECT_FALSE(db::add_record_to_area(area(3), entry("REFUSED.ZIP")));
        ::chmod((dir.path() + "/FA00003.TMP").c_str(), 0644);
    }
    EXPECT_EQ(file("FA00003.TMP"), whole);
    EXPECT_THAT(shown(3), ElementsAre("TETRIS.ZIP", "ADDED.ZIP"));
}

// A damaged destination that is not held: the add is refused and the editing goes on.
TEST_F(DamagedData, AnAddToADamagedAreaIsRefusedAndTheRunGoesOn) {
    start();
    // Area 3's index entry points at area 10's first record, whose texts run past the end:
    // an add would make area 3 held from what it has, which cannot be read.
    const std::uint32_t ten = db::files_database().area_index.find(10)->first;
    std::string adx = file("filesbbs.adx"), data = file("filesbbs.dat");
    put(adx, 2 * 18 + 8, ten, 4);
    put(data, ten + 36, 0x7FFF, 2);
    dir.write("filesbbs.adx", adx);
    dir.write("filesbbs.dat", data);
    start();
    EXPECT_FALSE(db::add_record_to_area(area(3), entry("REFUSED.ZIP")));
    EXPECT_FALSE(db::is_held(3));
    EXPECT_FALSE(exists("FA00003.TMP"));
    EXPECT_EQ(file("filesbbs.dat"), data);
    EXPECT_TRUE(db::add_record_to_area(area(2), entry("FINE.ZIP")));  // the run goes on
}

// One write of the re-index fails with EIO at every point in turn (the writes after it
// succeed): the run either installs a whole new set or ends with -1 leaving the old set and
// the HOLD file; a name index that lacks an entry is never installed.
TEST_F(DamagedData, AFailedWriteAtAnyPointOfTheReindexFailsIt) {
    const auto original = snapshot();
    auto held_run = [&](long long fail_at) {
        return run_child([&] {
            start();
            std::vector<db::FileRecord> rs = records(1);
            ASSERT_TRUE(db::save_area_records(area(1), rs));
            if (fail_at >= 0) host::fail_one_write_after(fail_at, EIO);
            db::reindex();
            std::printf("%s\n", host::write_failure_happened() ? "failed" : "clean");
            std::fflush(stdout);
            std::_Exit(0);
        });
    };
    auto reset = [&] {
        for (const auto& e : fs::directory_iterator(dir.path())) {
            const std::string name = e.path().filename().string();
            if (name.rfind("filesbbs.", 0) == 0 || name.rfind("FA", 0) == 0 ||
                name.rfind(".filesbbs", 0) == 0)
                fs::remove(e.path());
        }
        for (const auto& [name, bytes] : original)
            dir.write(name, bytes);
    };
    ASSERT_EQ(WEXITSTATUS(held_run(-1).status), 0);
    const std::size_t pairs =
        check_index_file(dir.path() + "/filesbbs.ndx", cb_default_compare).pairs.size();
    ASSERT_GT(pairs, 0u);
    int failed_runs = 0, clean = 0;
    for (long long budget = 0; clean == 0 && budget < 1 << 20; budget += 61) {
        reset();
        ChildResult r = held_run(budget);
        ASSERT_TRUE(WIFEXITED(r.status)) << budget;
        const std::string where = "fail at " + std::to_string(budget) + ": " + r.err;
        if (r.out.find("clean") != std::string::npos) {
            ++clean;
            continue;
        }
        if (WEXITSTATUS(r.status) == 0) {
            IndexCheck check = check_index_file(dir.path() + "/filesbbs.ndx", cb_default_compare);
            EXPECT_TRUE(check.ok()) << where << check.report();
            EXPECT_EQ(check.pairs.size(), pairs) << where;
            EXPECT_FALSE(exists(".filesbbs.ndx.changing")) << where;
        } else if (exists(".filesbbs.new")) {
            // Stopped in the install, once the new set was complete: the next start
            // finishes it.
            EXPECT_EQ(WEXITSTATUS(r.status), 255) << where;
            ChildResult next = run_child([&] {
                start();
                std::_Exit(0);
            });
            EXPECT_EQ(WEXITSTATUS(next.status), 0) << where;
            IndexCheck check = check_index_file(dir.path() + "/filesbbs.ndx", cb_default_compare);
            EXPECT_EQ(check.pairs.size(), pairs) << where;
        } else {
            ++failed_runs;
            EXPECT_EQ(WEXITSTATUS(r.status), 255) << where;
            for (const std::string& name : kSet)
                EXPECT_EQ(file(name), original.at(name)) << where << name;
            EXPECT_TRUE(exists("FA00001.TMP")) << where;
            EXPECT_FALSE(exists("filesbbs.da$") || exists("filesbbs.nd$")) << where;
        }
    }
    EXPECT_EQ(clean, 1);
    EXPECT_GT(failed_runs, 0);
}

// The real program on a database whose area 1 has a damaged record while area 3 is held from
// an earlier run: -l and the editor's end both stop with 255 and change nothing.
TEST_F(DamagedData, TheProgramStopsOnADamagedRecordInListsAndAtTheEditorsEnd) {
    std::string data = file("filesbbs.dat");
    const std::size_t at = record_at(data, "TARNKEL.ZIP");
    put(data, at + 36, 0x7FFF, 2);
    dir.write("filesbbs.dat", data);
    ExpectedRecord held;
    held.area = 3;
    held.flags = 0x0002;
    held.description = "from the HOLD file";
    dir.write("FA00003.TMP", layout(held));
    const auto before = snapshot();

    ChildResult list = run_child([&] {
        ::setenv("TARN_KEL_DRIVES", ("C=" + dir.path()).c_str(), 1);
        ::chdir(dir.path().c_str());
        ::execl(tarn_kel_binary().c_str(), "tarn-kel", "-l", static_cast<char*>(nullptr));
        ::_exit(99);
    });
    ASSERT_TRUE(WIFEXITED(list.status)) << list.err;
    EXPECT_EQ(WEXITSTATUS(list.status), 255) << list.out << list.err;
    EXPECT_THAT(list.out + list.err, HasSubstr("data file read error at " + std::to_string(at)));
    EXPECT_THAT(list.out + list.err, HasSubstr("record TARNKEL.ZIP of area 1"));
    EXPECT_EQ(snapshot(), before);

    ProgramRun editor(run_on_bbs(dir.path()));
    ASSERT_TRUE(editor.started());
    ASSERT_TRUE(editor.wait_for("Which Area?")) << editor.shown();
    editor.type("q\r");
    const int status = editor.wait_end(20);
    ASSERT_TRUE(WIFEXITED(status)) << editor.shown();
    EXPECT_EQ(WEXITSTATUS(status), 255) << editor.shown();
    EXPECT_THAT(editor.shown(), HasSubstr("data file read error at " + std::to_string(at)));
    EXPECT_EQ(snapshot(), before);
}

// Two runs on one database: while an editor run has it open, a second run (here -l, which
// re-indexes held areas at its end) waits, then ends with 255 having changed nothing; once
// the first run has ended, the second goes ahead and sees its work.
TEST_F(DamagedData, ASecondRunWaitsForTheFirstAndChangesNothingMeanwhile) {
    auto list_run = [&](const char* wait) {
        return run_child([&] {
            ::setenv("TARN_KEL_DRIVES", ("C=" + dir.path()).c_str(), 1);
            ::setenv("TARN_KEL_LOCK_WAIT", wait, 1);
            ::chdir(dir.path().c_str());
            ::execl(tarn_kel_binary().c_str(), "tarn-kel", "-l", static_cast<char*>(nullptr));
            ::_exit(99);
        });
    };
    ExpectedRecord held;
    held.area = 3;
    held.flags = 0x0002;
    held.description = "from the HOLD file";
    dir.write("FA00003.TMP", layout(held));
    const auto before = snapshot();

    ProgramRun editor(run_on_bbs(dir.path()));
    ASSERT_TRUE(editor.started());
    ASSERT_TRUE(editor.open_area("1")) << editor.shown();
    ChildResult second = list_run("1");
    ASSERT_TRUE(WIFEXITED(second.status)) << second.err;
    EXPECT_EQ(WEXITSTATUS(second.status), 255) << second.out << second.err;
    EXPECT_THAT(second.out + second.err, HasSubstr("waiting for another run"));
    EXPECT_THAT(second.out + second.err, HasSubstr("still in use: nothing changed"));
    EXPECT_EQ(snapshot(), before);

    editor.type("q");
    ASSERT_TRUE(editor.wait_for("Which Area?")) << editor.shown();
    editor.type("q\r");
    const int status = editor.wait_end(20);
    ASSERT_TRUE(WIFEXITED(status)) << editor.shown();
    EXPECT_EQ(WEXITSTATUS(status), 0) << editor.shown();
    EXPECT_FALSE(exists("FA00003.TMP"));  // the first run re-indexed
    ChildResult after = list_run("1");
    EXPECT_EQ(WEXITSTATUS(after.status), 0) << after.out << after.err;
}

}  // namespace
}  // namespace tk::test

namespace tk::test {
namespace {

// Records the BBS appends while the program runs (at the end of the data file, hung on the
// area's chain) are kept: by the re-index of an area not held, after the HOLD records of a
// held one, and by the program's own appends, which never write over them.
class BbsAppends : public DatabaseFixture {
  protected:
    // Appends an entry to `area` as the BBS does, in place in the open data file.
    void bbs_append(int area, const std::string& name) {
        const std::string data = file("filesbbs.dat");
        const db::AreaIndexRecord* ax = db::files_database().area_index.find(area);
        ASSERT_NE(ax, nullptr);
        ASSERT_FALSE(ax->has(db::AX_HAS_NEW_FILES));
        auto link_at = [&](std::size_t at) {
            std::uint32_t v = 0;
            for (int i = 3; i >= 0; --i)
                v = (v << 8) |
                    static_cast<unsigned char>(data[at + 40 + static_cast<std::size_t>(i)]);
            return v;
        };
        std::size_t last = ax->first;
        while (link_at(last) != 0 && link_at(last) < data.size())
            last = link_at(last);
        ExpectedRecord r;
        r.area = static_cast<std::int16_t>(area);
        r.name = name;
        r.flags = 0x0001;
        r.description = "uploaded while the program ran";
        std::string bytes = layout(r);
        std::string link(4, '\0');
        put(link, 0, static_cast<std::uint32_t>(data.size()), 4);
        const int fd = ::open((dir.path() + "/filesbbs.dat").c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(data.size())),
                  static_cast<ssize_t>(bytes.size()));
        ASSERT_EQ(::pwrite(fd, link.data(), 4, static_cast<off_t>(last + 40)), 4);
        ::close(fd);
    }
    int count(const std::vector<std::string>& v, const std::string& name) {
        return static_cast<int>(std::count(v.begin(), v.end(), name));
    }
};

TEST_F(BbsAppends, RecordsTheBbsAppendedDuringTheRunSurviveTheReindex) {
    start();
    const std::vector<std::string> three = shown(3);
    ASSERT_TRUE(db::save_area_records(area(3), records(3)));  // held from here on
    bbs_append(3, "HELD.ZIP");
    bbs_append(10, "UNHELD.ZIP");
    ASSERT_TRUE(db::add_record_to_area(area(10), entry("OWN.ZIP")));  // after them, not over
    db::reindex();
    start();
    const std::vector<std::string> after3 = shown(3), after10 = shown(10);
    EXPECT_EQ(count(after3, "HELD.ZIP"), 1) << ::testing::PrintToString(after3);
    EXPECT_EQ(after3.size(), three.size() + 1);
    EXPECT_EQ(count(after10, "UNHELD.ZIP"), 1) << ::testing::PrintToString(after10);
    EXPECT_EQ(count(after10, "OWN.ZIP"), 1);
}

}  // namespace
}  // namespace tk::test

namespace tk::test {
namespace {

// The real program with one write of the new name index failing with EIO, at each write in
// turn: -l (which re-indexes the held area at its end) either ends with 255 leaving the old
// set and the HOLD file, or installs an index that has every entry.
TEST(ReindexFaults, AFailedNameIndexWriteOfTheRealProgramNeverInstallsAShortIndex) {
#ifndef TK_EIO_SHIM
    GTEST_SKIP() << "no write-failure shim in this build";
#else
    ScratchDir dir;
    sample::write_sample_bbs(dir.path(), sample::standard_sample("1.20"));
    ExpectedRecord held;
    held.area = 3;
    held.name = "HELD.ZIP";
    held.flags = 0x0001;
    held.description = "from the HOLD file";
    dir.write("FA00003.TMP", layout(held));
    std::map<std::string, std::string> original;
    for (const char* name : {"filesbbs.dat", "filesbbs.adx", "filesbbs.ndx", "FA00003.TMP"})
        original[name] = dir.read(name);
    auto run = [&](int fail_at) {
        for (const auto& [name, bytes] : original)
            dir.write(name, bytes);
        return run_child([&] {
            ::setenv("TARN_KEL_DRIVES", ("C=" + dir.path()).c_str(), 1);
            ::setenv("LD_PRELOAD", TK_EIO_SHIM, 1);
            ::setenv("TK_EIO_NAME", "filesbbs.nd$", 1);
            ::setenv("TK_EIO_AT", std::to_string(fail_at).c_str(), 1);
            ::chdir(dir.path().c_str());
            ::execl(tarn_kel_binary().c_str(), "tarn-kel", "-l", static_cast<char*>(nullptr));
            ::_exit(99);
        });
    };
    ChildResult clean = run(1000000);
    ASSERT_EQ(WEXITSTATUS(clean.status), 0) << clean.out << clean.err;
    const std::size_t pairs =
        check_index_file(dir.path() + "/filesbbs.ndx", cb_default_compare).pairs.size();
    int failed = 0;
    for (int at = 1; at <= 200; ++at) {
        ChildResult r = run(at);
        ASSERT_TRUE(WIFEXITED(r.status)) << at;
        if (WEXITSTATUS(r.status) == 0) {
            IndexCheck check = check_index_file(dir.path() + "/filesbbs.ndx", cb_default_compare);
            EXPECT_TRUE(check.ok()) << at << check.report();
            EXPECT_EQ(check.pairs.size(), pairs) << at;
            break;  // the index had fewer writes: this one and all later ones never failed
        }
        ++failed;
        EXPECT_EQ(WEXITSTATUS(r.status), 255) << at << r.out << r.err;
        for (const auto& [name, bytes] : original)
            EXPECT_EQ(dir.read(name), bytes) << at << " " << name;
    }
    EXPECT_GT(failed, 0);
#endif
}

}  // namespace
}  // namespace tk::test
