// A sysop's session on a sample 1.20 BBS with the real program: area 1 is loaded from the
// files database (its appended chain below the new-files record), a missing file is tagged
// and killed, a description edited and a comment added; Q saves the area to its HOLD file,
// and the end of the run re-indexes. The new data file and area index are compared byte for
// byte with what the record layouts give; the name index is walked by the independent
// checker. A second session moves and copies files into other areas before the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "btree/cbtree.h"
#include "database/database_fixture.h"
#include "database/stored_layout.h"
#include "host/files/dir_search.h"
#include "sample-bbs/sample_bbs.h"
#include "test_support/btree_checker.h"
#include "test_support/host_env.h"
#include "test_support/program_run.h"
#include "test_support/scratch_dir.h"

namespace tk {
namespace {

const std::string kUp = "\033[A", kDown = "\033[B", kEnd = "\033[F";
constexpr std::uint16_t SAMPLE_DATE = (12 << 9) | (3 << 5) | 14;

// The sample's records of listing lines, as its builder stores them.
test::ExpectedRecord comment(std::int16_t area, std::uint8_t privilege, std::string text) {
    test::ExpectedRecord r;
    r.area = area;
    r.privilege = privilege;
    r.flags = 0x0002;
    r.description = std::move(text);
    return r;
}
test::ExpectedRecord entry(std::int16_t area, std::uint8_t privilege, std::string name,
                           std::uint32_t size, std::string text) {
    test::ExpectedRecord r;
    r.area = area;
    r.privilege = privilege;
    r.name = std::move(name);
    r.size = size;
    r.flags = 0x0001;
    r.file_date = r.upload_date = SAMPLE_DATE;
    r.downloads = static_cast<std::int16_t>(text.size() % 7);
    r.description = std::move(text);
    r.uploader = "Sysop";
    return r;
}
// An entry checked against its directory: size, date and time from there, and the upload
// date raised to the file's date.
test::ExpectedRecord checked(test::ExpectedRecord r, const host::DirEntry& e, std::uint16_t flags) {
    r.flags = flags;
    r.size = e.size;
    r.file_date = r.upload_date = e.date;
    r.file_time = r.upload_time = e.time;
    return r;
}

test::ExpectedRecord edited(test::ExpectedRecord r, const std::string& added) {
    r.description += added;
    return r;
}

struct Expected {
    std::string data, index;
    std::vector<test::IndexPair> names;
    void area(std::int16_t number, std::uint8_t privilege,
              const std::vector<test::ExpectedRecord>& rs) {
        const auto first = static_cast<std::uint32_t>(data.size());
        std::uint32_t new_files = 0;
        std::uint8_t flags = 0;
        for (const test::ExpectedRecord& r : rs) {
            const auto at = static_cast<std::int32_t>(data.size());
            if (!(flags & 2) && (r.flags & 2) && !r.description.empty() &&
                r.description[0] == '>') {
                flags |= 2;
                new_files = static_cast<std::uint32_t>(at);
            }
            if (r.flags & 1) names.push_back({r.name, at});
            data += test::layout(r);
        }
        index += test::area_index_layout(number, privilege, 0, first, new_files, flags);
    }
};

// The files of the sample's upload area by name, as a directory search gives them.
std::map<std::string, host::DirEntry> uploads_entries() {
    std::map<std::string, host::DirEntry> files;
    for (const host::DirEntry& e : host::find_files("C:\\FILES\\UPLOADS\\*.*", 0))
        files[e.name] = e;
    return files;
}

TEST(DatabaseSession, EditSaveAndReindexASample120Bbs) {
    test::ScratchDir dir;
    sample::write_sample_bbs(dir.path(), sample::standard_sample("1.20"));
    test::ScopedEnv drives{"TARN_KEL_DRIVES", "C=" + dir.path()};
    std::map<std::string, host::DirEntry> files = uploads_entries();
    ASSERT_EQ(files.count("TARNKEL.ZIP"), 1u);

    test::ProgramRun s(test::run_on_bbs(dir.path()));
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.open_area("1")) << s.shown();
    // Lines: 0-2 the box, 3 the new-files comment, 4 NEWEST.ZIP and 5 NOTES.TXT (the chain,
    // newest first), 6 TARNKEL.ZIP, 7 README.TXT, 8 GONE.ZIP (missing), 9 *.TXT and its
    // matches 10 NOTES.TXT and 11 README.TXT, 12 the orphan ORPHAN.ARC.
    for (int i = 0; i < 8; ++i)
        s.type(kDown);
    s.type("t");  // GONE.ZIP; the current line moves on
    s.type("k");
    ASSERT_TRUE(s.wait_for("[C,g]")) << s.shown();
    s.type("g");
    s.type(kUp + kUp + kUp);  // TARNKEL.ZIP
    s.type("e");
    ASSERT_TRUE(s.wait_for("OVER WRITE")) << s.shown();
    s.type(kEnd + ", version 2\r");
    s.type("i");  // a comment above it
    s.type("e");
    ASSERT_TRUE(s.wait_for("OVER WRITE")) << s.shown();
    s.type(kEnd + "Fresh comment\r");
    s.type("q");
    ASSERT_TRUE(s.wait_for("Which Area?")) << s.shown();
    EXPECT_TRUE(dir.read("FA00001.TMP").size() > 0);
    s.type("q\r");
    const int status = s.wait_end(20);
    ASSERT_TRUE(WIFEXITED(status)) << s.shown();
    EXPECT_EQ(WEXITSTATUS(status), 0) << s.shown();

    Expected want;
    const std::uint8_t norm = 0x50;
    const std::string box[] = {
        " \xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
        " \xBA  New uploads   \xBA",
        " \xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC"};
    test::ExpectedRecord notes_match = checked(
        entry(1, norm, "NOTES.TXT", 0, "Every text file of the area"), files["NOTES.TXT"], 0x0041);
    test::ExpectedRecord readme_match =
        checked(entry(1, norm, "README.TXT", 0, "Every text file of the area"), files["README.TXT"],
                0x0041);
    test::ExpectedRecord wildcard = entry(1, norm, "*.TXT", 0, "Every text file of the area");
    wildcard.flags = 0x0030;
    wildcard.file_date = 0;  // the upload date stays: a pattern is no file entry
    want.area(
        1, norm,
        {comment(1, norm, box[0]), comment(1, norm, box[1]), comment(1, norm, box[2]),
         comment(1, norm, "> Newest uploads below"),
         entry(1, norm, "NEWEST.ZIP", 0, "Uploaded last, shown first"),
         entry(1, norm, "NOTES.TXT", 14, "Sysop notes (uploaded first)"),
         comment(1, norm, "  Fresh comment"),
         edited(checked(entry(1, norm, "TARNKEL.ZIP", 2048, "The Tarn file area manager"),
                        files["TARNKEL.ZIP"], 0x0001),
                ", version 2"),
         checked(entry(1, norm, "README.TXT", 16, "Read this first"), files["README.TXT"], 0x0001),
         wildcard, notes_match, readme_match});
    // Area 2 was not edited: its block, then the record appended to its chain.
    want.area(2, norm,
              {comment(2, norm,
                       " \x16\x01\x0E"
                       "Archivers and viewers"),
               entry(2, norm, "PKZ110.EXE", 4096, "PKZIP 1.10 archiver"),
               entry(2, norm, "LIST75.ZIP", 1500, "LIST 7.5 file viewer"), comment(2, norm, ""),
               comment(2, norm, " -- end of list --"),
               entry(2, norm, "ARJ241.EXE", 0, "ARJ archiver, appended")});
    want.area(3, norm, {entry(3, norm, "TETRIS.ZIP", 800, "Falling blocks")});
    want.area(10, 0xD0, {entry(10, 0xD0, "NODELIST.ZIP", 1200, "This week's nodelist")});
    test::ExpectedRecord end;
    end.area = -2;
    end.flags = 0x0080;
    end.privilege = 224;
    want.data += test::layout(end);

    const auto got_records = test::split_records(dir.read("filesbbs.dat"));
    const auto want_records = test::split_records(want.data);
    ASSERT_EQ(got_records.size(), want_records.size());
    for (std::size_t i = 0; i < got_records.size(); ++i)
        EXPECT_EQ(got_records[i], want_records[i]) << "record " << i;
    EXPECT_EQ(dir.read("filesbbs.adx"), want.index);
    test::IndexCheck check =
        test::check_index_file(dir.path() + "/filesbbs.ndx", cb_default_compare);
    ASSERT_TRUE(check.ok()) << check.report();
    std::multiset<std::pair<std::string, std::int32_t>> got, expect;
    for (const auto& p : check.pairs)
        got.insert({p.key, p.item});
    for (const auto& p : want.names)
        expect.insert({p.key, p.item});
    EXPECT_EQ(got, expect);
    // The old files stay as backups; the HOLD file has been folded in.
    EXPECT_FALSE(dir.read("filesbbs.old").empty());
    EXPECT_FALSE(dir.read("filesbbs.oax").empty());
    EXPECT_FALSE(dir.read("filesbbs.onx").empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/FA00001.TMP"));
}

// A move into a held area and a copy into an unheld one, then Q and the end of the run: the
// re-indexed data file and name index hold both records where the areas show them.
using DatabaseSessionCopyMove = test::DatabaseFixture;

TEST_F(DatabaseSessionCopyMove, MoveAndCopyIntoOtherAreasSurviveTheReindex) {
    sample::SampleBbs bbs = sample::standard_sample("1.20");
    bbs.held_areas = {3};
    sample::write_sample_bbs(dir.path(), bbs);
    test::RunOptions options;
    options.env = {{"TARN_KEL_DRIVES", "C=" + dir.path()}};
    options.directory = dir.path();
    {
        test::ProgramRun s(options);
        ASSERT_TRUE(s.started());
        ASSERT_TRUE(s.wait_for("Which Area?")) << s.shown();
        s.type("1\r");
        ASSERT_TRUE(s.wait_for(")Don't save")) << s.shown();
        // Line 6 is TARNKEL.ZIP: moved to area 3, held.
        for (int i = 0; i < 6; ++i)
            s.type(kDown);
        s.type("ma\r");
        ASSERT_TRUE(s.wait_for("Which Area?")) << s.shown();
        s.type("3\r");
        ASSERT_TRUE(s.wait_for(")Don't save")) << s.shown();
        // Line 6 is README.TXT now: copied to area 2, not held.
        s.type("7");
        for (int i = 0; i < 6; ++i)
            s.type(kDown);
        s.type("ca\r");
        ASSERT_TRUE(s.wait_for("Which Area?")) << s.shown();
        s.type("2\r");
        ASSERT_TRUE(s.wait_for(")Don't save")) << s.shown();
        const int status = s.save_and_end(20);
        ASSERT_TRUE(WIFEXITED(status)) << s.shown();
        ASSERT_EQ(WEXITSTATUS(status), 0) << s.shown();
    }
    // The file moved whole: the sample's archive, byte for byte.
    const std::string moved = dir.read("FILES/GAMES/TARNKEL.ZIP");
    EXPECT_EQ(moved, sample::standard_sample("1.20").areas[0].files[0].contents);
    EXPECT_EQ(moved.size(), 2048u);
    EXPECT_FALSE(exists("FILES/UPLOADS/TARNKEL.ZIP"));
    EXPECT_EQ(dir.read("FILES/UTILS/README.TXT"), dir.read("FILES/UPLOADS/README.TXT"));
    EXPECT_FALSE(exists("FA00001.TMP"));
    EXPECT_FALSE(exists("FA00003.TMP"));

    start();
    EXPECT_TRUE(db::files_database().held.empty());
    const std::vector<std::string> one = shown(1);
    EXPECT_EQ(std::count(one.begin(), one.end(), "TARNKEL.ZIP"), 0);
    EXPECT_EQ(shown(3), (std::vector<std::string>{"TETRIS.ZIP", "TARNKEL.ZIP"}));
    EXPECT_EQ(shown(2).back(), "README.TXT");
    for (int area : {2, 3}) {
        const db::FileRecord added = records(area, false).back();
        EXPECT_EQ(added.area, area);
        EXPECT_EQ(added.alternate_path, "");
        EXPECT_EQ(added.flags, db::REC_FILE);
    }

    // Every entry of the data file is in the name index under its own offset, and nothing else.
    const std::string data = dir.read("filesbbs.dat");
    std::multiset<std::pair<std::string, std::int32_t>> entries, indexed;
    std::size_t at = 0;
    for (const std::string& r : test::split_records(data)) {
        EXPECT_EQ(r.substr(40, 4), std::string(4, '\0'));  // re-indexed: no links
        if (r[24] & 1)
            entries.insert({r.substr(2, r.find('\0', 2) - 2), static_cast<std::int32_t>(at)});
        at += r.size();
    }
    test::IndexCheck check =
        test::check_index_file(dir.path() + "/filesbbs.ndx", cb_default_compare);
    ASSERT_TRUE(check.ok()) << check.report();
    for (const auto& p : check.pairs)
        indexed.insert({p.key, p.item});
    EXPECT_EQ(indexed, entries);
    auto area_at = [&](std::int32_t item) {
        return static_cast<int>(static_cast<unsigned char>(data[static_cast<std::size_t>(item)]));
    };
    std::multiset<int> readme_areas, tarnkel_areas;
    for (const auto& [name, item] : indexed) {
        if (name == "README.TXT") readme_areas.insert(area_at(item));
        if (name == "TARNKEL.ZIP") tarnkel_areas.insert(area_at(item));
    }
    // README.TXT: area 1's entry, its wildcard match there and the copy in area 2.
    EXPECT_EQ(readme_areas, (std::multiset<int>{1, 1, 2}));
    EXPECT_EQ(tarnkel_areas, (std::multiset<int>{3}));
}

// X on TARNKEL.ZIP: the alternate path is set to a directory that does not exist yet; X
// creates it and moves the file there. Q saves the area, the end of the run re-indexes, and
// the new data file holds the entry with that path.
TEST(DatabaseSession, ExtraParametersMoveAFileToANewAlternateDirectory) {
    test::ScratchDir dir;
    sample::write_sample_bbs(dir.path(), sample::standard_sample("1.20"));
    test::ScopedEnv drives{"TARN_KEL_DRIVES", "C=" + dir.path()};
    std::map<std::string, host::DirEntry> files = uploads_entries();
    ASSERT_EQ(files.count("TARNKEL.ZIP"), 1u);

    test::ProgramRun s(test::run_on_bbs(dir.path()));
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.open_area("1")) << s.shown();
    for (int i = 0; i < 6; ++i)  // TARNKEL.ZIP
        s.type(kDown);
    s.type("x");
    ASSERT_TRUE(s.wait_for("extra file parameters")) << s.shown();
    for (int i = 0; i < 6; ++i)  // from "privilege" to "alt path"
        s.type(kDown);
    s.type("\r\x19\\files\\newalt\r");
    ASSERT_TRUE(s.wait_for("Create one?")) << s.shown();
    // Y; Enter after the error line naming the path (which is then made) and after the one
    // naming the file in it.
    s.type("Y");
    ASSERT_TRUE(s.wait_for("No such file or directory")) << s.shown();
    s.type("\r\r");
    ASSERT_TRUE(s.wait_for("Move it?")) << s.shown();
    s.type("Y");
    ASSERT_TRUE(s.wait_for("C:\\Files\\Newalt")) << s.shown();  // the form shows the new path
    s.type("q");
    ASSERT_TRUE(s.wait_for(")Don't save")) << s.shown();
    const int status = s.save_and_end(20);
    ASSERT_TRUE(WIFEXITED(status)) << s.shown();
    EXPECT_EQ(WEXITSTATUS(status), 0) << s.shown();

    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() + "/FILES/Newalt/TARNKEL.ZIP"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/FILES/UPLOADS/TARNKEL.ZIP"));
    test::ExpectedRecord want =
        checked(entry(1, 0x50, "TARNKEL.ZIP", 2048, "The Tarn file area manager"),
                files["TARNKEL.ZIP"], 0x0001);
    want.alternate_path = "C:\\Files\\Newalt";
    int found = 0;
    for (const std::string& r : test::split_records(dir.read("filesbbs.dat"))) {
        if (r.compare(2, 12, std::string("TARNKEL.ZIP\0", 12)) != 0) continue;
        ++found;
        EXPECT_EQ(r.substr(0, 40), test::layout(want).substr(0, 40));  // the link may differ
        EXPECT_EQ(r.substr(44), test::layout(want).substr(44));
    }
    EXPECT_EQ(found, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/FA00001.TMP"));
}

}  // namespace
}  // namespace tk

namespace tk {
namespace {

// X moves the file and its record as one change: leaving the area without saving it, or the
// run being killed right after the move, leaves the record naming the file's new place.
TEST(DatabaseSession, AMoveByXIsKeptWhenTheAreaIsNotSavedOrTheRunIsKilled) {
    for (const bool kill : {false, true}) {
        SCOPED_TRACE(kill ? "killed" : "not saved");
        test::ScratchDir dir;
        sample::write_sample_bbs(dir.path(), sample::standard_sample("1.20"));
        test::ScopedEnv drives{"TARN_KEL_DRIVES", "C=" + dir.path()};
        {
            test::ProgramRun s(test::run_on_bbs(dir.path()));
            ASSERT_TRUE(s.started());
            ASSERT_TRUE(s.open_area("1")) << s.shown();
            for (int i = 0; i < 6; ++i)  // TARNKEL.ZIP
                s.type(kDown);
            s.type("x");
            ASSERT_TRUE(s.wait_for("extra file parameters")) << s.shown();
            for (int i = 0; i < 6; ++i)  // from "privilege" to "alt path"
                s.type(kDown);
            s.type("\r\x19\\files\\newalt\r");
            ASSERT_TRUE(s.wait_for("Create one?")) << s.shown();
            s.type("Y");
            ASSERT_TRUE(s.wait_for("No such file or directory")) << s.shown();
            s.type("\r\r");
            ASSERT_TRUE(s.wait_for("Move it?")) << s.shown();
            s.type("Y");
            ASSERT_TRUE(s.wait_for("C:\\Files\\Newalt")) << s.shown();
            if (kill) {
                s.signal(SIGKILL);
                const int status = s.wait_end(10);
                ASSERT_TRUE(WIFSIGNALED(status)) << s.shown();
            } else {
                s.type("q");
                ASSERT_TRUE(s.wait_for(")Don't save")) << s.shown();
                s.type("\x1b");
                ASSERT_TRUE(s.wait_for("Quit or Save")) << s.shown();
                s.type("q");
                ASSERT_TRUE(s.wait_for("(Q = Quit)")) << s.shown();
                s.type("q\r");
                const int status = s.wait_end(20);
                ASSERT_TRUE(WIFEXITED(status)) << s.shown();
                EXPECT_EQ(WEXITSTATUS(status), 0) << s.shown();
            }
        }
        ASSERT_TRUE(std::filesystem::is_regular_file(dir.path() + "/FILES/Newalt/TARNKEL.ZIP"));
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/FILES/UPLOADS/TARNKEL.ZIP"));
        // The stored record names the new place: in the HOLD file of the killed run, in the
        // data file after the end of the other run's re-index.
        const bool held = std::filesystem::exists(dir.path() + "/FA00001.TMP");
        EXPECT_EQ(held, kill);
        int found = 0;
        for (const std::string& r :
             test::split_records(dir.read(held ? "FA00001.TMP" : "filesbbs.dat"))) {
            if (r.compare(2, 12, std::string("TARNKEL.ZIP\0", 12)) != 0) continue;
            ++found;
            const std::size_t description = static_cast<unsigned char>(r[36]);
            EXPECT_EQ(r.substr(64 + description, 15), "C:\\Files\\Newalt");
        }
        EXPECT_EQ(found, 1);
    }
}

}  // namespace
}  // namespace tk
