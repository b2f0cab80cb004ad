// Loading, saving and adding area records on a started sample database.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "btree/cbtree.h"
#include "database/area_index.h"
#include "database/database_fixture.h"
#include "database/reindex.h"
#include "database/stored_layout.h"
#include "host/call_fault.h"
#include "host/write_fault.h"
#include "test_support/btree_checker.h"
#include "test_support/child_run.h"

namespace tk::test {

// A member function has to be defined in a namespace that encloses its class, so this one stands
// before the unnamed namespace.
bool DatabaseFixture::exists(const std::string& name) const {
    return std::filesystem::exists(dir.path() + "/" + name);
}

namespace {

using ::testing::ElementsAre;

// The three lines of a frame in CP437 double-line characters; they are records without a file name
// and show up by their description.
const std::string BOX0 =
    " \xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB";
const std::string BOX1 = " \xBA  New uploads   \xBA";
const std::string BOX2 =
    " \xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC";
const std::string NEW_FILES = "> Newest uploads below";

using Db = DatabaseFixture;

TEST_F(Db, AnAreaLoadsWithItsChainBelowTheNewFilesRecordAndItsWildcardMatches) {
    start();
    std::vector<db::FileRecord> rs = records(1);
    std::vector<std::string> names;
    for (const auto& r : rs)
        names.push_back(r.name.empty() ? r.description : r.name);
    EXPECT_THAT(names,
                ElementsAre(BOX0, BOX1, BOX2, NEW_FILES, "NEWEST.ZIP", "NOTES.TXT", "TARNKEL.ZIP",
                            "README.TXT", "GONE.ZIP", "*.TXT", "NOTES.TXT", "README.TXT"));
    // Bit 0x0001 marks an entry; 0x0010 joins it when the file is not found, 0x0040 when a
    // wildcard made the line.
    EXPECT_EQ(rs[6].flags, 0x0001);
    EXPECT_EQ(rs[6].size, 2048u);
    EXPECT_EQ(rs[8].flags, 0x0011);  // missing
    EXPECT_EQ(rs[9].flags, 0x0030);  // the pattern, then its matches
    EXPECT_EQ(rs[10].flags, 0x0041);
    EXPECT_EQ(rs[10].description, "Every text file of the area");
    // Without a new-files record the chain follows the area's block.
    EXPECT_EQ(shown(2).back(), "ARJ241.EXE");
}

TEST_F(Db, CopiesIntoAnAreaLandBelowItsNewFilesRecordNewestFirstAndAreIndexed) {
    start();
    // New records are appended, so the length before the first add is the position at which
    // FIRST.ZIP lies and which the index must give for it.
    const long end = db::files_database().data_length;
    db::FileRecord first = entry("FIRST.ZIP");
    first.alternate_path = "C:\\ELSEWHERE";  // the copy lies in the area's own directory now
    first.flags |= db::REC_TAGGED;
    ASSERT_TRUE(db::add_record_to_area(area(1), first));
    ASSERT_TRUE(db::add_record_to_area(area(1), entry("SECOND.ZIP")));
    ASSERT_TRUE(db::add_record_to_area(area(2), entry("LAST.ZIP")));
    EXPECT_FALSE(db::is_held(1));

    std::vector<std::string> one = shown(1);
    ASSERT_GE(one.size(), 7u);
    // A copy goes directly below the new-files line, so the later one pushes the earlier one down.
    EXPECT_THAT(std::vector<std::string>(one.begin() + 3, one.begin() + 7),
                ElementsAre(NEW_FILES, "SECOND.ZIP", "FIRST.ZIP", "NEWEST.ZIP"));
    EXPECT_EQ(shown(2).back(), "LAST.ZIP");
    // Entry 5 is FIRST.ZIP. The add dropped the alternate path and the tag, and the privilege is
    // the area's.
    db::FileRecord stored = records(1, false)[5];
    EXPECT_EQ(stored.alternate_path, "");
    EXPECT_EQ(stored.flags, db::REC_FILE);
    EXPECT_EQ(stored.privilege, area(1).privilege);

    IndexCheck check = check_index_file(dir.path() + "/filesbbs.ndx", cb_default_compare);
    ASSERT_TRUE(check.ok()) << check.report();
    EXPECT_THAT(check.pairs,
                ::testing::Contains(IndexPair{"FIRST.ZIP", static_cast<std::int32_t>(end)}));

    // The next run reads the same chains.
    start();
    // Read from disk after a new start, which shows that the links were saved and not just kept in
    // memory.
    EXPECT_EQ(shown(1)[4], "SECOND.ZIP");
}

// The mark that the name index is being changed goes to disk before the index is touched:
// when any step of writing it fails, the add is refused with the data file and the index as
// they were; the first add whose mark is written goes through.
TEST_F(Db, AnAddWhoseIndexMarkCannotBeWrittenChangesNothing) {
    start();
    const std::string data = file("filesbbs.dat"), index = file("filesbbs.ndx");
    int refused = 0;
    // Fails one host call further on in each round until an add gets through. The bound of 20
    // keeps the loop finite; if no add succeeds, the check for MARKED.ZIP after the loop fails.
    for (int step = 1; step < 20; ++step) {
        bool added = false;
        {
            // The inner block limits the fault to the add, so the files compared below are read
            // normally.
            host::HostCallFaultScope fault(step, EIO);
            added = db::add_record_to_area(area(2), entry("MARKED.ZIP"));
        }
        if (added) break;
        ++refused;
        EXPECT_EQ(file("filesbbs.dat"), data) << step;
        EXPECT_EQ(file("filesbbs.ndx"), index) << step;
        EXPECT_NE(shown(2).back(), "MARKED.ZIP") << step;
    }
    EXPECT_GE(refused, 3);  // the write, the sync and the rename of the mark at least
    EXPECT_EQ(shown(2).back(), "MARKED.ZIP");
    EXPECT_FALSE(exists(".filesbbs.ndx.changing"));
    IndexCheck check = check_index_file(dir.path() + "/filesbbs.ndx", cb_default_compare);
    ASSERT_TRUE(check.ok()) << check.report();
    EXPECT_THAT(check.pairs, ::testing::Contains(::testing::Field(&IndexPair::key, "MARKED.ZIP")));
}

TEST_F(Db, AHeldAreaTakesAddedLinesInItsHoldFileAndAFullDiskLeavesItAsItWas) {
    start();
    // Saving makes the area held: its lines now come from the HOLD file, and later adds go there
    // and not into the data file.
    ASSERT_TRUE(db::save_area_records(area(3), records(3)));
    EXPECT_TRUE(db::is_held(3));
    ASSERT_TRUE(db::add_record_to_area(area(3), entry("ADDED.ZIP")));
    EXPECT_THAT(shown(3), ElementsAre("TETRIS.ZIP", "ADDED.ZIP"));
    const std::string before = file("FA00003.TMP");
    {
        // The add fails under the write fault, and the file must have its earlier bytes, without a
        // part of the new record at its end.
        host::WriteFailureScope full(10);
        EXPECT_FALSE(db::add_record_to_area(area(3), entry("NOROOM.ZIP")));
    }
    EXPECT_EQ(file("FA00003.TMP"), before);
    // A save that cannot be written leaves the earlier HOLD file too.
    {
        host::WriteFailureScope full(10);
        EXPECT_FALSE(db::save_area_records(area(3), records(3)));
    }
    EXPECT_EQ(file("FA00003.TMP"), before);
}

TEST_F(Db, AFailedSaveDoesNotMakeTheAreaHeld) {
    start();
    {
        host::WriteFailureScope full(0);
        EXPECT_FALSE(db::save_area_records(area(3), records(3)));
    }
    EXPECT_FALSE(db::is_held(3));
    EXPECT_FALSE(exists("FA00003.TMP"));
}

TEST_F(Db, AnAreaWithoutARecordOfItsOwnIsMadeHeldWhenALineIsAdded) {
    // Area 3's index entry points at area 10's first record.
    std::string adx = file("filesbbs.adx");
    // Index records are 18 bytes long with the first record's position at byte 8. Area 3 has the
    // third, so its field starts at 2 * 18 + 8 = 44; area 10 has the fourth, with its field at 62.
    std::copy_n(adx.begin() + 3 * 18 + 8, 4, adx.begin() + 2 * 18 + 8);
    dir.write("filesbbs.adx", adx);
    start();
    EXPECT_TRUE(shown(3).empty());
    // Area 3 has no record that the new one could be chained to, so the add opens a HOLD file and
    // leaves area 10 as it is.
    ASSERT_TRUE(db::add_record_to_area(area(3), entry("ADDED.ZIP")));
    EXPECT_TRUE(db::is_held(3));
    EXPECT_THAT(shown(3), ElementsAre("ADDED.ZIP"));
    EXPECT_THAT(shown(10), ElementsAre("NODELIST.ZIP"));
}

TEST_F(Db, HoldFilesLeftByAnEarlierRunAreTakenUpAtStart) {
    ExpectedRecord held;
    held.area = 3;
    held.flags = 0x0002;
    held.description = "from the HOLD file";
    dir.write("FA00003.TMP", layout(held));
    dir.write("FA00012X.TMP", layout(held));        // not a HOLD file name
    dir.write(".FA00010.TMP.tk1-0", layout(held));  // a save's temporary file
    start();
    EXPECT_TRUE(db::is_held(3));
    EXPECT_FALSE(db::is_held(12));
    EXPECT_FALSE(db::is_held(10));
    // The HOLD file takes the place of the area's records in the data file: TETRIS.ZIP is not
    // listed.
    EXPECT_THAT(shown(3), ElementsAre("from the HOLD file"));
}

TEST_F(Db, AnEntryWithAnAlternatePathIsLookedUpThere) {
    ExpectedRecord elsewhere;
    elsewhere.area = 3;
    elsewhere.name = "PKZ110.EXE";
    elsewhere.flags = 0x0001;
    // The file is found, and its size read, in spite of the blanks at the end of the path.
    elsewhere.alternate_path = "C:\\FILES\\UTILS  ";
    ExpectedRecord outside = elsewhere;
    // The name .. exists in a directory, so the missing flag can only come from refusing the name
    // itself.
    outside.name = "..";
    dir.write("FA00003.TMP", layout(elsewhere) + layout(outside));
    start();
    std::vector<db::FileRecord> rs = records(3);
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(rs[0].flags, 0x0001);
    EXPECT_EQ(rs[0].size, 4096u);
    EXPECT_EQ(rs[1].flags, 0x0011);  // not a plain name: never looked up
}

TEST_F(Db, DamagedLinksEndTheChain) {
    start();
    const long length = db::files_database().data_length;
    ASSERT_NE(db::files_database().area_index.find(3), nullptr);
    const std::uint32_t first = db::files_database().area_index.find(3)->first;
    std::string data = file("filesbbs.dat");
    // Overwrites the link at byte 40 of area 3's record in data, writes the file out and starts
    // the database again. data is kept between calls, so a later call replaces the link of the
    // earlier one.
    auto set_link = [&](std::uint32_t link) {
        put(data, first + 40, link, 4);
        dir.write("filesbbs.dat", data);
        start();
    };
    set_link(static_cast<std::uint32_t>(length));  // at the end: no link
    EXPECT_THAT(shown(3), ElementsAre("TETRIS.ZIP"));
    set_link(first);  // to itself: shown once more, then the loop ends
    EXPECT_THAT(shown(3), ElementsAre("TETRIS.ZIP", "TETRIS.ZIP"));
}

TEST_F(Db, OrphanRecordsAreSkippedInTheBlockAndShownOnAChain) {
    start();
    ASSERT_TRUE(db::add_record_to_area(area(3), entry("CHAINED.ZIP")));
    const std::uint32_t first = db::files_database().area_index.find(10)->first;
    std::string data = file("filesbbs.dat");
    // Mark area 10's only record and the record on area 3's chain as orphans.
    put(data, first + 24, 0x0009, 2);
    const long end = static_cast<long>(data.size());
    // The record just added is the last in the file. It has a fixed part of 64 bytes and the 6
    // characters of the text copied, so it begins 70 bytes before the end.
    const std::size_t last = static_cast<std::size_t>(end) - (64 + std::string("copied").size());
    put(data, last + 24, 0x0009, 2);
    dir.write("filesbbs.dat", data);
    start();
    EXPECT_TRUE(shown(10).empty());
    EXPECT_THAT(shown(3), ElementsAre("TETRIS.ZIP", "CHAINED.ZIP"));

    // Re-indexing drops the orphan of the block and copies the one on the chain, indexed; in
    // the block now, it is skipped as orphans there are.
    db::reindex();
    start();
    EXPECT_THAT(shown(10), ElementsAre("-FILE:"));
    EXPECT_THAT(shown(3), ElementsAre("TETRIS.ZIP"));
    const std::string after = file("filesbbs.dat");
    std::vector<std::string> orphans;
    // Looks for records with flags 0x0009 at byte 24 and notes the area from the low byte at 0 and
    // the name from byte 2 up to its closing zero.
    for (const std::string& r : split_records(after))
        if (r.substr(24, 2) == std::string("\x09\x00", 2))
            orphans.push_back(std::to_string(r[0]) + ":" + r.substr(2, r.find('\0', 2) - 2));
    EXPECT_THAT(orphans, ElementsAre("3:CHAINED.ZIP"));
    IndexCheck check = check_index_file(dir.path() + "/filesbbs.ndx", cb_default_compare);
    ASSERT_TRUE(check.ok()) << check.report();
    std::vector<std::string> keys;
    for (const IndexPair& p : check.pairs) {
        keys.push_back(p.key);
        // An index item is the record's offset in the data file, and the name starts two bytes
        // into the record.
        EXPECT_EQ(after.substr(static_cast<std::size_t>(p.item) + 2, p.key.size()), p.key);
    }
    EXPECT_THAT(keys, ::testing::Contains("CHAINED.ZIP"));
    EXPECT_THAT(keys, ::testing::Not(::testing::Contains("NODELIST.ZIP")));
}

TEST_F(Db, TheReadingCounterCountsMatchRecordsButShowsNoLineForThem) {
    struct Case {
        std::uint16_t flags;
        const char* counter;  // after TETRIS.ZIP and the record
        bool shown;
    } cases[] = {
        {0x0001, "0002", true},   // an entry
        {0x0041, "0002", false},  // a wildcard's match: made again from the directory
        {0x0009, "0001", false},  // an orphan
        {0x0080, "0001", false},  // an end record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ExpectedRecord tetris, other;
        tetris.area = other.area = 3;
        tetris.name = "TETRIS.ZIP";
        tetris.flags = 0x0001;
        other.name = "OTHER.ZIP";
        other.flags = c.flags;
        dir.write("FA00003.TMP", layout(tetris) + layout(other));
        start();
        std::vector<db::FileRecord> out;
        // Discards what the start has printed, so that the text taken below comes from this load
        // alone.
        display.take();
        ASSERT_EQ(db::load_area_records(area(3), out), db::LoadResult::loaded);
        const std::string text = display.take();
        // The counter can be written more than once; the last one, up to the end of the output,
        // holds the final count.
        EXPECT_EQ(text.substr(text.rfind("Reading line: ")),
                  std::string("Reading line: ") + c.counter);
        EXPECT_EQ(out.size(), c.shown ? 2u : 1u);
    }
}

TEST_F(Db, AnAreaIndexThatDoesNotMatchSysfileEndsTheStartWithMinusOne) {
    // Three records of 18 bytes are kept, so area 10 has no index record any more.
    dir.write("filesbbs.adx", file("filesbbs.adx").substr(0, 3 * 18));
    // start ends the process here, so it runs in a child. If it came back, _Exit(0) would report 0
    // and the test would fail; _Exit also skips exit handlers and static destructors.
    ChildResult r = run_child([&] {
        start();
        std::_Exit(0);
    });
    ASSERT_TRUE(WIFEXITED(r.status));
    // Of -1 the parent sees the low eight bits, 255.
    EXPECT_EQ(WEXITSTATUS(r.status), 255);
}

TEST_F(Db, ANameIndexThatCannotBeOpenedIsMadeAgainFromTheDataFile) {
    dir.write("filesbbs.ndx", "damaged");
    EXPECT_THAT(start(), ::testing::HasSubstr("rebuilding it from the data file"));
    IndexCheck check = check_index_file(dir.path() + "/filesbbs.ndx", cb_default_compare);
    ASSERT_TRUE(check.ok()) << check.report();
    const std::string data = file("filesbbs.dat");
    // Bit 0x0001 in the low flag byte marks an entry, and the rebuilt index must hold one key for
    // each of them.
    std::size_t entries = 0;
    for (const std::string& r : split_records(data))
        entries += (r[24] & 1) != 0;
    EXPECT_EQ(check.pairs.size(), entries);
    for (const IndexPair& p : check.pairs)
        EXPECT_EQ(data.substr(static_cast<std::size_t>(p.item) + 2, p.key.size()), p.key);
}

TEST(AreaIndex, ASurplusBelowOneRecordIsIgnoredAndTheTableIsSorted) {
    // Two records of 18 bytes and one byte more. Area 7 is given before area 2, so the bytes are
    // not in the order of the sorted table.
    std::string bytes = area_index_layout(7, 0x50, 0, 100, 0, 0) +
                        area_index_layout(2, 0x50, 0, 0, 0, 0) + std::string(1, 'x');
    ASSERT_EQ(bytes.size(), 37u);
    db::AreaIndexTable table;
    table.load_bytes(bytes);
    EXPECT_EQ(table.size(), 2u);
    ASSERT_NE(table.find(7), nullptr);
    EXPECT_EQ(table.find(7)->first, 100u);
    EXPECT_EQ(table.find(-1), nullptr);
    EXPECT_EQ(table.find(3), nullptr);
}

TEST(HoldFileNames, OnlyTheBbsPatternNamesAnArea) {
    EXPECT_EQ(db::hold_file_area("FA00012.TMP"), 12);
    // Either case and fewer than five digits will do; a letter after the number, no number, and a
    // number as large as 99999 give -1.
    EXPECT_EQ(db::hold_file_area("fa7.tmp"), 7);
    EXPECT_EQ(db::hold_file_area("FA00012X.TMP"), -1);
    EXPECT_EQ(db::hold_file_area("FA.TMP"), -1);
    EXPECT_EQ(db::hold_file_area("FA99999.TMP"), -1);
}

}  // namespace
}  // namespace tk::test
