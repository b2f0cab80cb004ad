// The record reader's ends and the rules every write applies.
#include <gtest/gtest.h>

#include "database/file_record.h"
#include "database/stored_layout.h"
#include "database/write_rules.h"

namespace tk::test {
namespace {

using db::ReadResult;

// Checks read_record on bytes encoded by layout(), and prepare_record on records built in memory.
// The rules for comments and privileges depend on an IndexBuild that is passed from call to call
// and remembers what came earlier, while a null build stands for a write without indexing. The
// rules for upload dates and patterns are tested with a null build.
TEST(ReadRecord, EndsExactlyAtTheEndAndRefusesWhatRunsPastIt) {
    ExpectedRecord r;
    r.area = 4;
    // Twelve characters fill the whole name field, so the reader has to stop at the right place
    // without a shorter name's padding.
    r.name = "TWELVECH.ZIP";
    r.flags = 0x0001;
    r.description = "twelve characters";
    r.uploader = "Sysop";
    const std::string one = layout(r);
    // The record has 64 + 17 + 5 = 86 bytes. Offset 86 is therefore a regular end, 63 bytes are
    // one short of the head, and 85 bytes hold a full head but lack the uploader's last letter.
    struct Case {
        std::string bytes;
        long offset;
        ReadResult result;
    } cases[] = {
        {one, 0, ReadResult::ok},
        {one, static_cast<long>(one.size()), ReadResult::end},
        {one.substr(0, 63), 0, ReadResult::short_head},
        {one.substr(0, one.size() - 1), 0, ReadResult::bad_texts},
    };
    for (const Case& c : cases) {
        db::MemorySource source(c.bytes);
        db::FileRecord got;
        long next = 0;
        EXPECT_EQ(db::read_record(source, c.offset, got, next), c.result) << c.offset;
        if (c.result != ReadResult::ok) continue;
        EXPECT_EQ(got.name, "TWELVECH.ZIP");
        EXPECT_EQ(got.description, "twelve characters");
        EXPECT_EQ(got.uploader, "Sysop");
        EXPECT_EQ(next, static_cast<long>(one.size()));
    }
}

// Carries an uploader text so that a test can see what prepare_record did with it: emptied with a
// build, kept with a null one.
db::FileRecord comment(const char* text) {
    db::FileRecord r;
    r.flags = db::REC_COMMENT;
    r.description = text;
    r.uploader = "dropped when indexing";
    return r;
}

TEST(WriteRules, OnlyTheFirstNewFilesCommentCountsAndAPrivilegeMarkRaisesWhatFollows) {
    db::IndexBuild build;
    build.area_privilege = 0x50;
    db::FileRecord first = comment("> new files"), second = comment("> more new files"),
                   mark = comment("@ sysop only");
    // The order of the calls counts: the first ">" comment puts its 100 into new_files, and the
    // second one's 200 must not replace it.
    db::prepare_record(first, 100, &build);
    db::prepare_record(second, 200, &build);
    EXPECT_EQ(build.built.new_files, 100u);
    EXPECT_EQ(first.uploader, "");
    db::prepare_record(mark, 300, &build);
    EXPECT_EQ(build.built.flags, db::AX_HAS_NEW_FILES | db::AX_HAS_PRIVILEGE_MARK);
    db::FileRecord after;
    after.flags = db::REC_FILE | db::REC_TAGGED;
    after.name = "LATER.ZIP";
    after.privilege = 0x50;
    db::prepare_record(after, 400, &build);
    // The file came in with the area's own 0x50; the "@" comment prepared before it in the same
    // build raises it.
    EXPECT_EQ(after.privilege, db::MARKED_PRIVILEGE);
    EXPECT_EQ(after.flags, db::REC_FILE);  // the tag never reaches a file

    // Without indexing (HOLD files, appends) comments are written as they are.
    db::FileRecord plain = comment("> new files");
    db::prepare_record(plain, 0, nullptr);
    EXPECT_EQ(plain.uploader, "dropped when indexing");
}

TEST(WriteRules, UploadDatesAreNeverBeforeTheFilesDate) {
    // In the second case the upload time 0x0200 is later than 0x0100, but the date 0x1700 is
    // before 0x1800: the date decides, and date and time are replaced together.
    struct Case {
        std::uint16_t file_date, file_time, upload_date, upload_time, want_date, want_time;
    } cases[] = {
        {0x1800, 0x0100, 0, 0, 0x1800, 0x0100},            // none yet: the file's
        {0x1800, 0x0100, 0x1700, 0x0200, 0x1800, 0x0100},  // earlier: the file's
        {0x1800, 0x0100, 0x1900, 0x0200, 0x1900, 0x0200},  // later: kept
    };
    for (const Case& c : cases) {
        db::FileRecord r;
        r.flags = db::REC_FILE;
        r.name = "F.ZIP";
        r.file_date = c.file_date, r.file_time = c.file_time;
        r.upload_date = c.upload_date, r.upload_time = c.upload_time;
        db::prepare_record(r, 0, nullptr);
        EXPECT_EQ(r.upload_date, c.want_date);
        EXPECT_EQ(r.upload_time, c.want_time);
    }
}

TEST(WriteRules, APatternIsNeverStoredAsAFileEntry) {
    // The two values differ only in bit 0x20, which must not matter: REC_WILDCARD ends up set and
    // REC_FILE clear.
    for (std::uint16_t flags : {std::uint16_t(0x0031), std::uint16_t(0x0011)}) {
        db::FileRecord r;
        r.flags = flags;
        r.name = "*.ZIP";
        db::prepare_record(r, 0, nullptr);
        EXPECT_EQ(r.flags & (db::REC_FILE | db::REC_WILDCARD), db::REC_WILDCARD) << flags;
    }
}

}  // namespace
}  // namespace tk::test
