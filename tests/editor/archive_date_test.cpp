// The ^B command: an archive takes the date and time of its newest member, on the disk and
// in its listing line; nothing changes when the file is no archive of its format.
#include "editor/commands/archive_date.h"

#include <gtest/gtest.h>

#include "editor/archive_layouts.h"
#include "editor/editor_fixture.h"
#include "editor/editor_state.h"
#include "host/dos_time.h"

namespace tk::test {
namespace {

// The year counts from 1980, so this is (11 << 9) | (5 << 5) | 1 = 0x16A1.
constexpr std::uint16_t MAY_1 = dos_date(1991, 5, 1);

// Two members of 1 May 1991, 10:00 and 12:30; the later one first.
const std::vector<LayoutMember> MEMBERS = {
    {"LATER.TXT", 100, 50, MAY_1, dos_time(12, 30), 0, 2},
    {"EARLIER.TXT", 100, 50, MAY_1, dos_time(10, 0), 0, 2},
};

class ArchiveDate : public EditorFixture {
  protected:
    // `name` holding `bytes` as the only entry, loaded; ^B on it.
    void date_archive(const std::string& name, const std::string& bytes) {
        file(name, bytes);
        files_bbs(name + " An archive\n");
        ASSERT_EQ(load(), 1);
        session.editor.current = 0;
        archive_date(session);
    }
    host::DosStamp on_disk(const std::string& name) const {
        host::DosStamp s;
        EXPECT_TRUE(host::file_stamp(path(name), s));
        return s;
    }
    const ListingLine& line() { return session.listing.line_at(0); }
};

TEST_F(ArchiveDate, NewestMemberOfEachFormat) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"T.ARC", arc_layout(MEMBERS)},
        {"T.ZIP", zip_layout(MEMBERS)},
        {"D.ZIP", zip_layout(MEMBERS, true)},
        {"T.ZOO", zoo_layout(MEMBERS)},
        {"T0.LZH", lharc_layout(MEMBERS, 0)},
        {"T1.LZH", lharc_layout(MEMBERS, 1)},
        {"T2.LZH", lharc_layout(MEMBERS, 2)},
        {"T.DWC", dwc_layout(MEMBERS)},  // after LHARC finds no header
        // The main header's date (2020) is not a member's.
        {"T.ARJ", arj_layout(MEMBERS, false, dos_date(2020, 1, 1), dos_time(8, 0))},
        {"U.ARJ", arj_layout(MEMBERS, true, dos_date(2020, 1, 1), dos_time(8, 0))},
    };
    for (const Case& c : cases) {
        date_archive(c.name, c.bytes);
        EXPECT_EQ(on_disk(c.name).date, MAY_1) << c.name;
        EXPECT_EQ(on_disk(c.name).time, dos_time(12, 30)) << c.name;
        EXPECT_EQ(line().file_date, MAY_1) << c.name;
        EXPECT_EQ(line().file_time, dos_time(12, 30)) << c.name;
        EXPECT_FALSE(session.listing.changed()) << "FILES.BBS holds no dates";
    }
}

// ^B counts every member V lists: a PAK member of method 11 ("Distilled") and those after it.
TEST_F(ArchiveDate, DistilledMembersCount) {
    std::vector<LayoutMember> members = MEMBERS;
    members[0].method = 11;
    members[0].date = dos_date(1993, 1, 1);
    members[1].date = dos_date(1994, 2, 2);
    date_archive("T.PAK", arc_layout(members));
    EXPECT_EQ(on_disk("T.PAK").date, dos_date(1994, 2, 2));
}

// The date must be compared before the time: 2 May 01:00 (time 0x0800) is newer than 1 May 12:30
// (time 0x63C0), though its time word is smaller.
TEST_F(ArchiveDate, LaterDateWinsOverLaterTime) {
    std::vector<LayoutMember> members = MEMBERS;
    members[1].date = dos_date(1991, 5, 2);
    members[1].time = dos_time(1, 0);
    date_archive("T.ZIP", zip_layout(members));
    EXPECT_EQ(on_disk("T.ZIP").date, dos_date(1991, 5, 2));
    EXPECT_EQ(on_disk("T.ZIP").time, dos_time(1, 0));
}

TEST_F(ArchiveDate, NothingChangesWithoutAMember) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"PLAIN.TXT", "Plain text that begins with P"},
        {"ZEBRA.TXT", "Zebra crossing: no archive but long enough for a ZOO header"},
        {"EMPTY.ZIP", zip_layout({})},
        {"NOTHING.BIN", ""},
    };
    for (const Case& c : cases) {
        date_archive(c.name, c.bytes);
        EXPECT_EQ(on_disk(c.name).date, MAY_12_1991) << c.name;
        EXPECT_EQ(line().file_date, MAY_12_1991) << c.name;
    }
    files_bbs("GONE.ZIP A missing file\n");
    ASSERT_EQ(load(), 1);
    session.editor.current = 0;
    archive_date(session);
    EXPECT_EQ(line().file_date, 0);
    EXPECT_FALSE(exists("GONE.ZIP"));
}

TEST_F(ArchiveDate, FilesDatabaseListingIsMarkedChanged) {
    file("T.ZIP", zip_layout(MEMBERS));
    files_bbs("T.ZIP An archive\n");
    ASSERT_EQ(load(), 1);
    settings().bbs_kind = BBS_KIND_170;
    session.editor.current = 0;
    archive_date(session);
    EXPECT_TRUE(session.listing.changed());
    EXPECT_EQ(line().file_time, dos_time(12, 30));
}

TEST_F(ArchiveDate, CtrlBInTheCommandLoop) {
    file("T.ZIP", zip_layout(MEMBERS));
    files_bbs("T.ZIP An archive\n");
    // The keys are Ctrl-B (0x02) and then Escape (0x1B).
    edit("\x02\x1b");
    EXPECT_EQ(on_disk("T.ZIP").time, dos_time(12, 30));
}

}  // namespace
}  // namespace tk::test
