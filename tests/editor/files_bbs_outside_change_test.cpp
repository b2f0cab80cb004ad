// Another program changes FILES.BBS while its area is open (the BBS appends an upload, a
// second node saves): lines appended after what was read are kept after the saved listing,
// any other change is overwritten only when the operator says so, and the save looks again
// just before it puts the new file in place.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "editor/command_loop.h"
#include "editor/editor_fixture.h"
#include "editor/editor_state.h"
#include "editor/listing/files_bbs_change.h"
#include "editor/listing/files_bbs_io.h"
#include "host/call_fault.h"

namespace tk::test {
namespace {

class FilesBbsOutsideChange : public EditorFixture {
  protected:
    // What another program adds at the end of FILES.BBS.
    void append(const std::string& bytes) {
        std::ofstream out(path("FILES.BBS"), std::ios::binary | std::ios::app);
        out << bytes;
    }
    // Loads the area, lets `change` happen, then runs the command loop on `keys`.
    template <typename Change>
    void edit_while(Change change, const std::string& keys) {
        ASSERT_EQ(load(), 1);
        change();
        term_.type(keys);
        edit_area(session);
    }
};

TEST_F(FilesBbsOutsideChange, LinesAppendedWhileTheAreaIsOpenAreKeptAfterTheSavedListing) {
    file("FOO.ZIP");
    files_bbs("FOO.ZIP      Foo\n");
    term_.capture_at_key(3);  // the note after the save waits for Enter
    edit_while([&] { append("NEWUP.ZIP  Uploaded just now\r\n  by a caller\r\n"); }, "iq\r");
    EXPECT_EQ(files_bbs_on_disk(),
              "  \n"
              "FOO.ZIP      Foo\n"
              "NEWUP.ZIP  Uploaded just now\n"
              "  by a caller\n");
    // A long path runs the note over more rows: the row it starts on is looked for.
    EXPECT_EQ(term_.captured_find(" Kept 2 lines another program added to").second, 0);
    EXPECT_FALSE(session.listing.changed());
    EXPECT_EQ(
        compare_with_seen(session.editor.files_bbs_seen, true, scratch_.read("UPLOADS/FILES.BBS"))
            .kind,
        DiskChange::none);
}

TEST_F(FilesBbsOutsideChange, AppendedEntryForANameTheListingHasIsNotKeptTwice) {
    file("FOO.ZIP");
    file("NEW.ZIP");
    files_bbs("FOO.ZIP      Foo");  // no line end: the BBS starts a new line
    edit_while([&] { append("\r\nNEW.ZIP  Upload\r\nOTHER.ZIP  Other\r\n"); },
               "1aq\r");  // adopt the orphan NEW.ZIP meanwhile and save
    EXPECT_EQ(files_bbs_on_disk(),
              "FOO.ZIP      Foo\n"
              "NEW.ZIP      ** No Description **\n"
              "OTHER.ZIP  Other\n");
}

TEST_F(FilesBbsOutsideChange, OtherChangeIsOverwrittenOnlyWhenTheOperatorSaysSo) {
    struct Case {
        const char* change;  // FILES.BBS as the other program leaves it
        char answer;
        bool overwritten;
    } cases[] = {
        {"BAR.ZIP      Bar\r\n", 'n', false},
        {"BAR.ZIP      Bar\r\n", '\r', false},  // Enter takes the default: leave it
        {"BAR.ZIP      Bar\r\n", 'y', true},
        {"FOO.ZIP      FooBAR.ZIP  continues the line\r\n", 'n', false},
        {"", 'n', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.change) + " answered " + c.answer);
        area_->flags &= ~AREA_BACKUP_MADE;
        std::remove(path("FILES.BAK").c_str());
        files_bbs("FOO.ZIP      Foo");
        ASSERT_EQ(load(), 1);
        scratch_.write("UPLOADS/FILES.BBS", c.change);
        session.listing.add_comment_line(-1, "  mine");
        session.listing.mark_changed();
        term_.type(std::string(1, c.answer) + (c.overwritten ? "" : "\r"));
        term_.capture_at_key(1);
        EXPECT_EQ(write_files_bbs(session, *area_), c.overwritten ? 1 : 0);
        EXPECT_NE(term_.captured_row(23).find("changed by another program! Overwrite it?"),
                  std::string::npos);
        EXPECT_EQ(scratch_.read("UPLOADS/FILES.BBS"),
                  c.overwritten ? "  mine\r\nFOO.ZIP      Foo\r\n" : c.change);
        EXPECT_EQ(session.listing.changed(), !c.overwritten);
        EXPECT_FALSE(term_.keys_left());
    }
}

TEST_F(FilesBbsOutsideChange, ASettledFileIsComparedByItsTimesAndAnyRewriteIsStillSeen) {
    // The file's status last changed well before the read (a tenth of a second where the
    // filesystem's times have nanoseconds, three seconds where they are whole seconds).
    const auto settle = [&] {
        struct stat st;
        ASSERT_EQ(::stat(path("FILES.BBS").c_str(), &st), 0);
        std::this_thread::sleep_for(st.st_ctim.tv_nsec != 0 ? std::chrono::milliseconds(150)
                                                            : std::chrono::milliseconds(3100));
    };
    // A comment line of the file read is not taken for another program's append (the file
    // was not read again, so nothing of it is new).
    files_bbs("  a comment\nFOO.ZIP      Foo\n");
    settle();
    ASSERT_EQ(load(), 1);
    session.listing.add_comment_line(-1, "  mine");
    session.listing.mark_changed();
    const long by_times = session.editor.files_bbs_compared_by_times;
    EXPECT_EQ(write_files_bbs(session, *area_), 1);
    EXPECT_EQ(session.editor.files_bbs_compared_by_times, by_times + 1);
    EXPECT_EQ(scratch_.read("UPLOADS/FILES.BBS"), "  mine\r\n  a comment\r\nFOO.ZIP      Foo\r\n");

    // Another program writes as many bytes and leaves the same modification time: the status
    // change time shows it, the file is read and compared, and the operator is asked.
    area_->flags &= ~AREA_BACKUP_MADE;
    files_bbs("FOO.ZIP      Foo\n");
    settle();
    ASSERT_EQ(load(), 1);
    scratch_.write("UPLOADS/FILES.BBS", "BAR.ZIP      Bar\r\n");
    session.listing.add_comment_line(-1, "  mine");
    session.listing.mark_changed();
    term_.type("n\r");
    EXPECT_EQ(write_files_bbs(session, *area_), 0);
    EXPECT_EQ(session.editor.files_bbs_compared_by_times, by_times + 1);
    EXPECT_EQ(scratch_.read("UPLOADS/FILES.BBS"), "BAR.ZIP      Bar\r\n");
}

// The BBS appends just while the new file is being put in place: the second look sees it and
// the save starts again with the new line.
TEST_F(FilesBbsOutsideChange, ChangeDuringTheSaveIsSeenByTheLastLook) {
    files_bbs("FOO.ZIP      Foo\n");
    ASSERT_EQ(load(), 1);
    session.listing.add_comment_line(-1, "  mine");
    session.listing.mark_changed();
    host::clear_host_call_fault();
    const int write_flush_sync_close = 4;  // then the backup's link
    host::run_at_host_call(write_flush_sync_close + 1, [&] { append("LATE.ZIP  Late\r\n"); });
    term_.type("\r");  // the note about the kept line
    EXPECT_EQ(write_files_bbs(session, *area_), 1);
    host::clear_host_call_fault();
    EXPECT_EQ(files_bbs_on_disk(), "  mine\nFOO.ZIP      Foo\nLATE.ZIP  Late\n");
    EXPECT_EQ(scratch_.read("UPLOADS/FILES.BAK"),
              "FOO.ZIP      Foo\r\nLATE.ZIP  Late\r\n");  // the backup is the file on disk
    // What the save remembers is the file it left, the kept line with it.
    const std::string raw = scratch_.read("UPLOADS/FILES.BBS");
    EXPECT_EQ(compare_with_seen(session.editor.files_bbs_seen, true, raw).kind, DiskChange::none);
    EXPECT_EQ(
        compare_with_seen(session.editor.files_bbs_seen, true, raw + "UP.ZIP  Upload\r\n").kind,
        DiskChange::appended);
}

// The BBS appends an upload at every step of the save (and once more after it): no question
// is asked and every appended line is in FILES.BBS afterwards, once.
std::string appended_to;
int uploads = 0;
void upload_now(int, host::HostCall) {
    std::ofstream out(appended_to, std::ios::binary | std::ios::app);
    out << "UP" << uploads++ << ".ZIP  Upload\r\n";
}

TEST_F(FilesBbsOutsideChange, UploadsAppendedAtEveryStepOfTheSaveAreAllKept) {
    files_bbs("FOO.ZIP      Foo\n");
    ASSERT_EQ(load(), 1);
    session.listing.add_comment_line(-1, "  mine");
    session.listing.mark_changed();
    appended_to = path("FILES.BBS");
    uploads = 0;
    host::clear_host_call_fault();
    host::observe_host_calls(upload_now);
    term_.type("\r");  // the note about the kept lines
    term_.capture_at_key(1);
    const int saved = write_files_bbs(session, *area_);
    host::observe_host_calls(nullptr);
    upload_now(0, host::HostCall::write);  // one more, after the save
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(term_.captured_rows(0, 24).find("Overwrite it?"), std::string::npos);
    ASSERT_GT(uploads, 3);
    const std::string on_disk = files_bbs_on_disk();
    EXPECT_EQ(on_disk.rfind("  mine\nFOO.ZIP      Foo\n", 0), 0u) << on_disk;
    for (int i = 0; i < uploads; ++i) {
        const std::string line = "UP" + std::to_string(i) + ".ZIP  Upload\n";
        const std::size_t at = on_disk.find(line);
        EXPECT_NE(at, std::string::npos) << line << on_disk;
        EXPECT_EQ(on_disk.find(line, at + 1), std::string::npos) << line << on_disk;
    }
}

}  // namespace
}  // namespace tk::test
