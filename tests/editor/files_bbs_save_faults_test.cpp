// A save of FILES.BBS that fails or is killed at any of its steps: FILES.BBS is at every
// moment the old or the new listing byte for byte, a failure is reported, the backup is never
// torn and the file keeps the name it has on disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "editor/editor_fixture.h"
#include "editor/editor_state.h"
#include "editor/listing/files_bbs_io.h"
#include "host/call_fault.h"
#include "test_support/child_run.h"
#include "test_support/permission_bits.h"

namespace tk::test {
namespace {

namespace fs = std::filesystem;

class FilesBbsSaveFaults : public EditorFixture {
  protected:
    // FILES.BBS as it is before each save, the listing loaded from it and changed.
    void start_from(const std::string& lf_text) {
        for (const auto& e : fs::directory_iterator(dir_))
            fs::remove(e.path());
        files_bbs(lf_text);
        old_ = scratch_.read("UPLOADS/FILES.BBS");
        area_->flags &= ~AREA_BACKUP_MADE;
        ASSERT_EQ(load(), 1);
        session.listing.add_comment_line(-1, "  new first line");
        session.listing.mark_changed();
        new_ = "  new first line\r\n" + old_;
        seen_ = session.editor.files_bbs_seen;
    }

    // The folder and the run as they were after start_from, the listing as it is.
    void again() {
        for (const auto& e : fs::directory_iterator(dir_))
            fs::remove(e.path());
        scratch_.write("UPLOADS/FILES.BBS", old_);
        area_->flags &= ~AREA_BACKUP_MADE;
        session.listing.mark_changed();
        session.editor.files_bbs_seen = seen_;
    }

    // Names in the area's folder that start with "." (temporary files).
    int temporaries() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().front() == '.') ++n;
        return n;
    }

    // The host calls a whole save of the listing makes.
    int steps_of_a_save(const std::string& lf_text) {
        start_from(lf_text);
        host::clear_host_call_fault();
        EXPECT_EQ(write_files_bbs(session, *area_), 1);
        const int steps = host::host_calls_counted();
        EXPECT_TRUE(scratch_.read("UPLOADS/FILES.BBS") == new_);
        return steps;
    }

    std::string old_, new_;
    FilesBbsSeen seen_;
};

const std::string LISTING = "FOO.ZIP      Foo\n  a comment\n";

TEST_F(FilesBbsSaveFaults, EveryFailedStepLeavesTheOldFileAndIsReported) {
    const int steps = steps_of_a_save(LISTING);
    ASSERT_GE(steps, 7);  // write, flush, sync, close, link, folder sync, rename, folder sync
    for (int at = 0; at < 2 * steps; ++at) {
        const int n = at / 2 + 1, error = at % 2 ? ENOSPC : EIO;
        SCOPED_TRACE("failing host call " + std::to_string(n) + " of " + std::to_string(steps) +
                     " with " + std::strerror(error));
        start_from(LISTING);
        term_.type("\r");  // the report waits for Enter
        term_.capture_at_key(1);
        const int bells = term_.grid().bells();
        {
            host::HostCallFaultScope fault(n, error);
            EXPECT_EQ(write_files_bbs(session, *area_), 0);
        }
        // Reported on the prompt row, with the bell.
        EXPECT_NE(term_.captured_row(23).find_first_not_of(' '), std::string::npos);
        EXPECT_GT(term_.grid().bells(), bells);
        EXPECT_TRUE(session.listing.changed());
        EXPECT_EQ(temporaries(), 0);
        // Only the sync of the folder after the final rename comes too late to keep the old
        // file: the new one is in place then, but perhaps not on disk.
        const std::string expected = n == steps ? new_ : old_;
        EXPECT_EQ(scratch_.read("UPLOADS/FILES.BBS"), expected);
        if (n == steps) {
            EXPECT_NE(term_.captured_row(23).find("Write error on file"), std::string::npos);
        }
        if (exists("FILES.BAK")) {
            EXPECT_EQ(scratch_.read("UPLOADS/FILES.BAK"), old_);
        }

        EXPECT_EQ(write_files_bbs(session, *area_), 1);  // the fault is gone: saved now
        EXPECT_EQ(scratch_.read("UPLOADS/FILES.BBS"), new_);
        EXPECT_EQ(scratch_.read("UPLOADS/FILES.BAK"), old_);
        EXPECT_FALSE(exists("FILES.BA0"));
        EXPECT_EQ(temporaries(), 0);
    }
}

TEST_F(FilesBbsSaveFaults, NameOnDiskIsKeptAndTheBackupIsASecondName) {
    scratch_.write("UPLOADS/files.bbs", "FOO.ZIP      Foo\r\n");
    const std::string old = scratch_.read("UPLOADS/files.bbs");
    edit("iq");
    EXPECT_EQ(scratch_.read("UPLOADS/files.bbs"), "  \r\n" + old);
    EXPECT_EQ(scratch_.read("UPLOADS/FILES.BAK"), old);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"FILES.BAK", "files.bbs"}));
}

TEST_F(FilesBbsSaveFaults, FolderThatCannotBeReadStillTakesTheSave) {
    files_bbs(LISTING);
    scratch_.write("UPLOADS/FILES.BAK", "an older backup\r\n");
    const std::string old = scratch_.read("UPLOADS/FILES.BBS");
    ASSERT_EQ(load(), 1);
    session.listing.add_comment_line(-1, "  new first line");
    session.listing.mark_changed();
    ::chmod(dir_.c_str(), 0333);  // written and searched, not read
    int saved = 0;
    {
        PermissionBitsHold bits;
        ASSERT_TRUE(bits.holds());
        saved = write_files_bbs(session, *area_);
    }
    ::chmod(dir_.c_str(), 0755);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(scratch_.read("UPLOADS/FILES.BBS"), "  new first line\r\n" + old);
    EXPECT_EQ(scratch_.read("UPLOADS/FILES.BA0"), old);
}

// A listing of many lines, so that the save writes several blocks.
std::string large_listing() {
    std::string text;
    for (int i = 0; i < 50000; ++i)
        text +=
            "F" + std::to_string(100000 + i) + ".ZIP  A file with a description of some length\n";
    return text;
}

// Runs the save in a child that `stop` ends early (or not), and checks what it left.
template <typename Stop>
void save_in_child_and_check(FilesBbsSaveFaults* test, const std::string& dir, Stop stop,
                             const std::string& old_bytes, const std::string& new_bytes,
                             const std::string& what) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        stop.in_child();
        const int saved = write_files_bbs(test->session, *find_area(1));
        ::_exit(saved == 1 ? 0 : 1);
    }
    stop.in_parent(pid);
    const int status = wait_child(pid);
    SCOPED_TRACE(what);
    std::string now;
    ASSERT_TRUE(fs::exists(dir + "/FILES.BBS"));
    std::ifstream in(dir + "/FILES.BBS", std::ios::binary);
    now.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_TRUE(now == old_bytes || now == new_bytes) << "FILES.BBS is torn: " << now.size();
    if (WIFEXITED(status)) {
        EXPECT_EQ(now, new_bytes);
    }
    if (fs::exists(dir + "/FILES.BAK")) {
        std::ifstream bak(dir + "/FILES.BAK", std::ios::binary);
        std::string b(std::istreambuf_iterator<char>(bak), {});
        EXPECT_EQ(b, old_bytes) << "FILES.BAK is torn";
    }
    (void)test;
}

struct KillAtStep {
    int n;
    void in_child() const { host::kill_at_host_call(n); }
    void in_parent(pid_t) const {}
};

struct KillAfter {
    int microseconds;
    void in_child() const {}
    void in_parent(pid_t pid) const {
        ::usleep(static_cast<useconds_t>(microseconds));
        ::kill(pid, SIGKILL);
    }
};

TEST_F(FilesBbsSaveFaults, KilledAtAnyPointOfALargeSaveLeavesTheOldOrTheNewFile) {
    const std::string text = large_listing();
    const int steps = steps_of_a_save(text);
    ASSERT_GE(steps, 9);  // several blocks written
    for (int n = 1; n <= steps + 1; ++n) {
        again();
        save_in_child_and_check(this, dir_, KillAtStep{n}, old_, new_,
                                "killed before host call " + std::to_string(n));
    }

    // Kills from outside at random moments over the time a save takes.
    again();
    const auto begin = std::chrono::steady_clock::now();
    save_in_child_and_check(this, dir_, KillAtStep{0}, old_, new_, "not killed");
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - begin)
                          .count();
    std::mt19937 random(20261220);
    std::uniform_int_distribution<int> at(0, static_cast<int>(took));
    for (int trial = 0; trial < 25; ++trial) {
        again();
        const int delay = at(random);
        save_in_child_and_check(this, dir_, KillAfter{delay}, old_, new_,
                                "killed after " + std::to_string(delay) + " us");
    }
}

}  // namespace
}  // namespace tk::test
