// Re-indexing at the end of a run, and what a kill or a full disk at any moment of a save,
// an append or a re-index leaves for the next run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <set>
#include <sstream>

#include "btree/cbtree.h"
#include "database/database_fixture.h"
#include "database/install.h"
#include "database/reindex.h"
#include "database/stored_layout.h"
#include "host/write_fault.h"
#include "runtime/program_exit.h"
#include "test_support/btree_checker.h"
#include "test_support/child_run.h"

namespace tk::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using Reindex = DatabaseFixture;

// Puts a bar after each name, so {"A", "B"} gives "A|B|" and an empty list gives "". A whole area
// then fits on one line of a child's output and compares as one string.
std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v)
        s += x + "|";
    return s;
}

// Prepares three cases for a single re-index: area 3 held with no records, area 10 held with an
// extra orphan record, and area 2 with a record appended to its chain.
TEST_F(Reindex, HeldAreasAndChainsAreFoldedBackAndEmptyAreasGetAPlaceholder) {
    start();
    const std::vector<std::string> one = shown(1);
    ASSERT_TRUE(db::save_area_records(area(3), {}));
    std::vector<db::FileRecord> ten = records(10);
    db::FileRecord orphan = entry("ORPHAN.ZIP");
    // Bit 0 marks a file and 0x0008 is set besides; a record with these flags must not survive the
    // re-index, either in its area or among the names in the data file.
    orphan.flags = 0x0009;
    ten.push_back(orphan);
    ASSERT_TRUE(db::save_area_records(area(10), ten));
    ASSERT_TRUE(db::add_record_to_area(area(2), entry("COPIED.ZIP")));
    EXPECT_FALSE(exists("filesbbs.oax"));
    db::reindex();

    EXPECT_FALSE(exists("FA00003.TMP"));
    EXPECT_FALSE(exists("FA00010.TMP"));
    EXPECT_TRUE(exists("filesbbs.oax"));  // no earlier one: the index was installed all the same
    start();
    EXPECT_TRUE(db::files_database().held.empty());
    EXPECT_EQ(shown(1), one);
    EXPECT_EQ(shown(2).back(), "COPIED.ZIP");
    EXPECT_THAT(shown(3), ElementsAre("-FILE:"));
    EXPECT_THAT(shown(10), ElementsAre("NODELIST.ZIP"));

    // Every record has link 0 and each area's block starts where its index entry says.
    const std::string data = file("filesbbs.dat");
    const auto rs = split_records(data);
    std::set<std::string> names;
    for (const std::string& r : rs) {
        // The link is the four bytes at offset 40. It must be zero in every record, since appended
        // records now lie inside their area's block and no chain is left to follow.
        EXPECT_EQ(r.substr(40, 4), std::string(4, '\0'));
        // Flag bit 0 at offset 24 picks out the file entries; the name starts at offset 2 and ends
        // at its NUL.
        if (r[24] & 1) names.insert(r.substr(2, r.find('\0', 2) - 2));
    }
    EXPECT_EQ(names.count("ORPHAN.ZIP"), 0u);
    // The area index gives the byte offset of the area's first record in the data file, so the
    // fields below are read relative to it.
    const std::uint32_t first3 = db::files_database().area_index.find(3)->first;
    std::vector<db::FileRecord> placeholder = records(3, false);
    ASSERT_EQ(placeholder.size(), 1u);
    // The description length is two bytes at offset 36, low byte first: 6 for "-FILE:", whose text
    // starts at offset 64.
    EXPECT_EQ(data.substr(first3 + 36, 2), std::string("\x06\x00", 2));
    EXPECT_EQ(data.substr(first3 + 64, 6), "-FILE:");

    IndexCheck check = check_index_file(dir.path() + "/filesbbs.ndx", cb_default_compare);
    ASSERT_TRUE(check.ok()) << check.report();
    // An index item is the offset of a record in the data file, so the key must be found two bytes
    // further on, where the name starts.
    for (const IndexPair& p : check.pairs)
        EXPECT_EQ(data.substr(static_cast<std::size_t>(p.item) + 2, p.key.size()), p.key);
}

// The third text file is written before start() so that the wildcard entry has three matches when
// the area's records are read.
TEST_F(Reindex, TheMatchesOfAWildcardEntryAreIndexedUnderTheirOwnNames) {
    dir.write("FILES/UPLOADS/THIRD.TXT", "third");
    start();
    std::vector<db::FileRecord> one = records(1);
    std::vector<std::string> matches;
    for (const db::FileRecord& r : one)
        if (r.flags == 0x0041) matches.push_back(r.name);
    ASSERT_THAT(matches, ::testing::UnorderedElementsAre("NOTES.TXT", "README.TXT", "THIRD.TXT"));
    // Saving the unchanged records makes area 1 a held area, so the re-index has to write the
    // matches out from its HOLD file.
    ASSERT_TRUE(db::save_area_records(area(1), one));
    db::reindex();
    start();
    // The expected list is built as shown() presents it: a record without a name appears under its
    // description.
    EXPECT_EQ(shown(1), [&] {
        std::vector<std::string> names;
        for (const db::FileRecord& r : one)
            names.push_back(r.name.empty() ? r.description : r.name);
        return names;
    }());

    // Each match is an entry of the index at a record of its own name with flags 0x0041;
    // the pattern is never indexed.
    const std::string data = file("filesbbs.dat");
    IndexCheck check = check_index_file(dir.path() + "/filesbbs.ndx", cb_default_compare);
    ASSERT_TRUE(check.ok()) << check.report();
    std::vector<std::string> indexed_matches;
    for (const IndexPair& p : check.pairs) {
        const auto at = static_cast<std::size_t>(p.item);
        EXPECT_NE(p.key, "*.TXT");
        // The terminating NUL is compared too, so a key that is only the beginning of a longer
        // name does not pass.
        EXPECT_EQ(data.substr(at + 2, p.key.size() + 1), p.key + '\0');
        // Keeps the keys whose record belongs to area 1, judged by its first byte, and has flags
        // 0x0041, stored low byte first as 41 00. Other areas' entries are left out of the
        // comparison with matches.
        if (data[at] == 1 && data.substr(at + 24, 2) == std::string("\x41\x00", 2))
            indexed_matches.push_back(p.key);
    }
    EXPECT_THAT(indexed_matches, ::testing::UnorderedElementsAreArray(matches));
}

// Moves area 2's chain link from its first record to its second and leaves a useless link on the
// first. The chain must be found both when the area is read and when it is re-indexed.
TEST_F(Reindex, ABadLinkOnAnEarlierRecordDoesNotHideTheChainOfALaterOne) {
    start();
    const std::uint32_t first = db::files_database().area_index.find(2)->first;
    std::string data = file("filesbbs.dat");
    const std::vector<std::string> block = split_records(data.substr(first));
    const std::string chain = data.substr(first + 40, 4);  // area 2's chain: ARJ241.EXE
    put(data, first + 40, 0xFFFFFF00u, 4);                 // no link: far past the end
    // Records vary in length, so the second one starts at the first one's offset plus its size.
    const std::size_t second = first + block[0].size();
    data.replace(second + 40, 4, chain);
    dir.write("filesbbs.dat", data);
    start();
    EXPECT_EQ(shown(2).back(), "ARJ241.EXE");
    ASSERT_TRUE(db::save_area_records(area(3), records(3)));  // something held
    db::reindex();
    start();
    EXPECT_EQ(shown(2).back(), "ARJ241.EXE");
}

TEST_F(Reindex, OnlyAnEndWithACodeOtherThanMinusOneReindexes) {
    const std::string data = file("filesbbs.dat");
    // The -1 pass must come first: it leaves the data file untouched, so the copy read above is
    // still the right one to compare with in the pass for 0.
    for (int code : {-1, 0}) {
        // program_exit() ends its process, so each pass runs in a child and the parent looks at
        // the files it leaves. Status 98 tells a failed setup from the end under test.
        ChildResult r = run_child([&] {
            start();
            if (!db::save_area_records(area(3), {})) std::_Exit(98);
            program_exit(code);
        });
        ASSERT_TRUE(WIFEXITED(r.status)) << r.err;
        // An exit status keeps only the low eight bits, so -1 arrives as 255 and 0 as 0.
        EXPECT_EQ(WEXITSTATUS(r.status), code & 0xFF);
        if (code == -1) {
            EXPECT_TRUE(exists("FA00003.TMP"));
            EXPECT_EQ(file("filesbbs.dat"), data);
        } else {
            EXPECT_FALSE(exists("FA00003.TMP"));
            EXPECT_NE(file("filesbbs.dat"), data);
        }
    }
}

TEST_F(Reindex, AFullDiskLeavesTheOldDatabaseAndTheHoldFiles) {
    const std::string data = file("filesbbs.dat"), adx = file("filesbbs.adx"),
                      ndx = file("filesbbs.ndx");
    ChildResult r = run_child([&] {
        start();
        std::vector<db::FileRecord> rs = records(1);
        rs.erase(rs.begin() + 8);  // GONE.ZIP
        if (!db::save_area_records(area(1), rs)) std::_Exit(98);
        // The limit is set after the save, so the HOLD file is complete and only the re-index runs
        // out of room.
        host::fail_writes_after(1500);
        db::reindex();
        std::_Exit(0);
    });
    ASSERT_TRUE(WIFEXITED(r.status));
    // The child's own _Exit(0) is not reached: the re-index ends the process with 255 when a write
    // fails.
    EXPECT_EQ(WEXITSTATUS(r.status), 255) << r.err;
    EXPECT_EQ(file("filesbbs.dat"), data);
    EXPECT_EQ(file("filesbbs.adx"), adx);
    EXPECT_EQ(file("filesbbs.ndx"), ndx);
    EXPECT_TRUE(exists("FA00001.TMP"));
    start();
    EXPECT_FALSE(exists("filesbbs.da$"));  // the remains of the new set are gone
    EXPECT_TRUE(db::is_held(1));
    const auto one = shown(1);
    // The old data file still has GONE.ZIP; its absence shows that the area is read from the HOLD
    // file.
    EXPECT_EQ(std::count(one.begin(), one.end(), "GONE.ZIP"), 0);
}

}  // namespace

// The install step a killed run stops at (-1: none).
int kill_step = -1;

// Runs a save, an append and a re-index in a child that is killed at a chosen point, then lets a
// second child open the same folder and report what it finds. The test must fill the four expected
// texts before the first run_and_check().
class KilledRun : public DatabaseFixture {
  protected:
    // Lays the sample out again.
    void fresh() {
        // Everything goes, HOLD files and remains of an install included, or one killed run would
        // affect the result of the next.
        for (const auto& e : fs::directory_iterator(dir.path()))
            fs::remove_all(e.path());
        sample::write_sample_bbs(dir.path(), sample::standard_sample("1.20"));
    }
    // What the next run finds: area 1 and area 2 as one text each, and the index check.
    ChildResult next_run() {
        // Prints four lines in a fixed order: area 1, area 2, the state of the index, and whether
        // the copy is indexed. run_and_check() reads them back by position. The index is checked
        // after start(), so it is judged as the next run would use it.
        return run_child([&] {
            start();
            std::printf("%s\n%s\n", joined(shown(1)).c_str(), joined(shown(2)).c_str());
            IndexCheck check = check_index_file(dir.path() + "/filesbbs.ndx", cb_default_compare);
            std::printf("%s\n", check.ok() ? "index ok" : check.report().c_str());
            bool copied = false;
            for (const IndexPair& p : check.pairs)
                copied = copied || p.key == "COPIED.ZIP";
            std::printf("%s\n", copied ? "copy indexed" : "copy not indexed");
            // _Exit() does not flush stdio buffers, so without this the report would be lost.
            std::fflush(stdout);
            std::_Exit(0);
        });
    }
    // The status of the killed run.
    int run_and_check(long long budget, int step, std::set<std::string>& seen) {
        fresh();
        // The killed run: a save of area 1 (GONE.ZIP dropped), a copy into area 2, then the
        // re-index of the end of the run.
        ChildResult killed = run_child([&] {
            start();
            // The hook below captures nothing, so it gets the step through this global.
            kill_step = step;
            // Set after start(), so only the writes of the save, the append and the re-index count
            // towards the budget.
            if (budget >= 0) host::kill_after_writes(budget);
            if (step >= 0)
                db::files_database().install_step_hook = [](int s) {
                    // SIGKILL cannot be caught, so no cleanup or exit handler runs, as in a real
                    // kill.
                    if (s == kill_step) std::raise(SIGKILL);
                };
            std::vector<db::FileRecord> rs = records(1);
            rs.erase(rs.begin() + 8);  // GONE.ZIP
            if (db::save_area_records(area(1), rs)) {
                std::printf("saved\n");
                // Flushed at once, because a later kill would discard buffered text and the parent
                // would not know that the save had been reported as done.
                std::fflush(stdout);
            }
            if (db::add_record_to_area(area(2), entry("COPIED.ZIP"))) {
                std::printf("added\n");
                std::fflush(stdout);
            }
            db::reindex();
            std::_Exit(0);
        });
        ChildResult next = next_run();
        const std::string where =
            "budget " + std::to_string(budget) + " step " + std::to_string(step) + ": " + next.err;
        EXPECT_TRUE(WIFEXITED(next.status) && WEXITSTATUS(next.status) == 0) << where;
        std::istringstream lines(next.out);
        std::string one, two, index;
        std::getline(lines, one);
        std::getline(lines, two);
        std::getline(lines, index);
        std::string copy_indexed;
        std::getline(lines, copy_indexed);
        // Each area must match its old or its new text in full; a mixture of the two equals
        // neither and fails.
        const bool one_after = one == after_one, two_after = two == after_two;
        EXPECT_TRUE(one_after || one == before_one) << where << one;
        EXPECT_TRUE(two_after || two == before_two) << where << two;
        const bool saved = killed.out.find("saved") != std::string::npos;
        const bool added = killed.out.find("added") != std::string::npos;
        EXPECT_TRUE(!saved || one_after) << where;  // a reported save is never lost
        EXPECT_TRUE(!added || two_after) << where;
        EXPECT_EQ(index, "index ok") << where;
        // The name index holds every entry the data file shows.
        EXPECT_EQ(copy_indexed, two_after ? "copy indexed" : "copy not indexed") << where;
        // Two digits, area 1 then area 2: "10" means that the save of area 1 took effect and the
        // copy into area 2 did not.
        seen.insert(std::to_string(one_after) + std::to_string(two_after));
        return killed.status;
    }
    std::string before_one, after_one, before_two, after_two;
};

TEST_F(KilledRun, AKillAnywhereLeavesEachAreaAsItWasOrAsSaved) {
    start();
    std::vector<std::string> one = shown(1), two = shown(2);
    before_one = joined(one);
    before_two = joined(two);
    one.erase(one.begin() + 8);
    // The same two changes as the killed run makes, applied to the lists by hand: the ninth name
    // of area 1 dropped and the copy last in area 2.
    two.push_back("COPIED.ZIP");
    after_one = joined(one);
    after_two = joined(two);
    test::reset_config_state();

    std::set<std::string> seen;
    int last = 0;
    // Budgets 0, 149, 298 and so on up to 29949 give 202 kill points spread over the run's writes.
    for (long long budget = 0; budget < 30000; budget += 149)
        last = run_and_check(budget, -1, seen);
    // The budgets reach past the whole run: its last one ends without a kill.
    EXPECT_TRUE(WIFEXITED(last)) << WTERMSIG(last);
    // These runs have no write budget and stop at an install step instead; a step that the install
    // does not reach lets the run end normally.
    for (int step = 0; step < 16; ++step)
        run_and_check(-1, step, seen);
    // Both extremes must have occurred, everything done and nothing done; otherwise the kill
    // points would not have covered the run and the checks would prove little.
    EXPECT_EQ(seen.count("11"), 1u);
    EXPECT_EQ(seen.count("00"), 1u);
}

}  // namespace tk::test
