// The editor run as a door over a socket: the caller picks an area, tags a line, kills the
// tagged lines and saves, and FILES.BBS on disk shows it; a caller who hangs up instead
// leaves the area's files as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "sample-bbs/sample_bbs.h"
#include "sample-bbs/sample_records.h"
#include "test_support/program_run.h"
#include "test_support/remote_peer.h"
#include "test_support/scratch_dir.h"
#include "test_support/terminal_image.h"

namespace tk::test {
namespace {

namespace fs = std::filesystem;

// The caller's terminal: reads everything the program sends as it comes.
class CallerTerminal {
  public:
    explicit CallerTerminal(const SocketPeer& peer)
        : peer_(peer), reader_([this] {
              while (!stop_) {
                  std::string got = peer_.received(10);
                  std::lock_guard<std::mutex> lock(mutex_);
                  seen_ += got;
              }
          }) {}
    ~CallerTerminal() {
        stop_ = true;
        reader_.join();
    }

    // Waits up to ten seconds until `text` has been sent after everything seen so far
    // at the last call.
    bool shows(const std::string& text) {
        for (int i = 0; i < 1000; ++i) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                std::size_t at = seen_.find(text, mark_);
                if (at != std::string::npos) {
                    mark_ = at + text.size();
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::string seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

  private:
    const SocketPeer& peer_;
    std::mutex mutex_;
    std::string seen_;
    std::size_t mark_ = 0;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

class DoorEditor : public ::testing::Test {
  protected:
    void SetUp() override { sample::write_sample_bbs(dir.path(), sample::standard_sample("1.10")); }

    // The door as a BBS starts it; `extra` adds options such as the caller's node (-t).
    RunOptions door(std::vector<std::string> extra = {}) const {
        RunOptions o;
        o.args = {"-p1", "-b2400"};
        o.args.insert(o.args.end(), extra.begin(), extra.end());
        o.env = {{"TARN_KEL_PORT1", "fd:3"},
                 {"TARN_KEL_DRIVES", "C=" + dir.path()},
                 {"TARN", "C:\\TARN"}};
        o.unset_env = {"TARN-KEL", "HALCYON", "TARN_KEL_TEST_EXIT"};
        o.directory = dir.path();
        o.local_terminal = false;  // a door started by the BBS: no console at the machine
        o.line_fd = peer.program_fd();
        return o;
    }
    // The caller leaves the listing with Q and the picker with Q Enter; the run ends with 0.
    void leave_and_end(CallerTerminal& caller, ProgramRun& run) {
        peer.send("q");
        ASSERT_TRUE(caller.shows("Which Area?")) << caller.seen();
        peer.send("q\r");
        const int status = run.wait_end();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << run.shown();
    }
    std::string uploads(const std::string& name) const {
        return sample::host_path_in(dir.path(), "C:\\FILES\\UPLOADS\\" + name);
    }
    std::string read(const std::string& path) const {
        std::string text;
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            char buf[4096];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                text.append(buf, n);
            std::fclose(f);
        }
        return text;
    }
    std::vector<std::string> uploads_folder() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(uploads("")))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchDir dir;
    SocketPeer peer;
};

const std::string NEW_UPLOADS_LINE = "\xBA  New uploads   \xBA\r\n";

// The keys that would delete, kill, zap, adopt and abandon on the uploads area (the cursor
// starts on the first comment line): D on TARNKEL.ZIP, Z (zap the file) and Y (zap the
// entry) on README.TXT, which comes up when TARNKEL.ZIP is gone, A on GONE.ZIP (abandon),
// G (adopt every orphan), the comment line tagged and killed with ^K. Each question is
// answered yes.
const char* const HARMFUL_KEYS =
    "\x1B[B\x1B[B\x1B[Bdy"  // TARNKEL.ZIP: delete
    "zy"                    // README.TXT: zap the file
    "yy"                    // and the entry
    "a"                     // GONE.ZIP: abandon
    "g"                     // adopt the orphans
    "7\x1B[Bt\x0B";         // top, down: tag a comment, kill

TEST_F(DoorEditor, WithoutACallersRecordTheCallerHasNormalLevel) {
    sample::SampleBbs bbs = sample::standard_sample("1.10");
    bbs.control_file += "log C:\\TK.LOG\n";
    sample::write_sample_bbs(dir.path(), bbs);
    const std::string before = read(uploads("FILES.BBS"));
    const std::vector<std::string> files = uploads_folder();
    ProgramRun run(door());
    CallerTerminal caller(peer);
    ASSERT_TRUE(caller.shows("Which Area?")) << caller.seen();
    // Area 10 needs the sysop's level: a caller of normal level does not see it.
    EXPECT_NE(caller.seen().find("UTILS"), std::string::npos) << caller.seen();
    EXPECT_EQ(caller.seen().find("SYSOP"), std::string::npos) << caller.seen();
    peer.send("10\r");
    ASSERT_TRUE(caller.shows("Which Area?")) << caller.seen();  // refused: asked again
    peer.send("1\r");
    ASSERT_TRUE(caller.shows("TARNKEL.ZIP")) << caller.seen();
    peer.send(HARMFUL_KEYS);
    ASSERT_NO_FATAL_FAILURE(leave_and_end(caller, run));
    // Every one refused: no file went, no line went, no orphan was taken in.
    EXPECT_EQ(uploads_folder(), files);
    EXPECT_EQ(read(uploads("FILES.BBS")), before);
    // The console (standard error of a door without a terminal) and the log say why.
    EXPECT_NE(run.shown().find("without a caller's record"), std::string::npos) << run.shown();
    EXPECT_NE(
        read(sample::host_path_in(dir.path(), "C:\\TK.LOG")).find("without a caller's record"),
        std::string::npos);
}

TEST_F(DoorEditor, WithASysopsRecordTheCallerMayDoEverything) {
    sample::write_dos_file(dir.path(), "C:\\LASTUS07.DAT", sample::lastus_record(0xD0, 2400, 1));
    const std::string before = read(uploads("FILES.BBS"));
    ASSERT_NE(before.find(NEW_UPLOADS_LINE), std::string::npos);
    // Started outside the BBS root, as a BBS starts its doors: the record is read from the
    // root, the control file found through TARN_KEL.
    RunOptions o = door({"-t7"});
    o.directory = uploads("");
    o.env.emplace_back("TARN_KEL", "C:\\");
    ProgramRun run(o);
    CallerTerminal caller(peer);
    ASSERT_TRUE(caller.shows("Which Area?")) << caller.seen();
    EXPECT_NE(caller.seen().find("SYSOP"), std::string::npos) << caller.seen();
    peer.send("1\r");
    ASSERT_TRUE(caller.shows("TARNKEL.ZIP")) << caller.seen();
    peer.send(HARMFUL_KEYS);
    ASSERT_NO_FATAL_FAILURE(leave_and_end(caller, run));

    EXPECT_EQ(run.shown().find("without a caller's record"), std::string::npos) << run.shown();

    const std::string after = read(uploads("FILES.BBS"));
    EXPECT_EQ(after.find(NEW_UPLOADS_LINE), std::string::npos) << after;  // killed
    EXPECT_EQ(after.find("TARNKEL.ZIP"), std::string::npos) << after;     // deleted
    EXPECT_EQ(after.find("README.TXT"), std::string::npos) << after;      // zapped
    EXPECT_NE(after.find("ORPHAN.ARC"), std::string::npos) << after;      // adopted
    EXPECT_FALSE(fs::exists(uploads("TARNKEL.ZIP")));
    EXPECT_FALSE(fs::exists(uploads("README.TXT")));
    EXPECT_EQ(read(uploads("FILES.BAK")), before);
}

TEST_F(DoorEditor, CallersCursorKeysMoveInTheListingAndTheLineEditor) {
    ProgramRun run(door());
    CallerTerminal caller(peer);
    ASSERT_TRUE(caller.shows("Which Area?")) << caller.seen();
    peer.send("1\r");
    ASSERT_TRUE(caller.shows("TARNKEL.ZIP")) << caller.seen();
    // Down to TARNKEL.ZIP (line 3), one Down split across packets as a slow line sends it.
    peer.send("\x1B[B\x1BOB");
    peer.send("\x1B");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    peer.send("[B");
    peer.send("e");
    ASSERT_TRUE(caller.shows("OVER WRITE")) << caller.seen();
    // End, "!", Left twice, "X" over the "r"; Home and Del take the "T".
    peer.send("\x1B[F!\x1B[D\x1B[DX\x1B[H\x1B[3~\r");
    peer.send("q");
    ASSERT_TRUE(caller.shows("Which Area?")) << caller.seen();
    peer.send("\x1B");  // a lone ESC leaves the picker
    int status = run.wait_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << run.shown();
    const std::string after = read(uploads("FILES.BBS"));
    EXPECT_NE(after.find("TARNKEL.ZIP  he Tarn file area manageX!\r\n"), std::string::npos)
        << after;
}

TEST_F(DoorEditor, SmallLocalWindowNeverEndsADoorRun) {
    RunOptions o = door();
    o.local_terminal = true;  // the sysop watches in a window of 10 rows
    o.rows = 10;
    ProgramRun run(o);
    CallerTerminal caller(peer);
    ASSERT_TRUE(caller.shows("\033[24;1H")) << caller.seen();  // the caller's prompt row
    ASSERT_TRUE(caller.shows("Which Area?")) << caller.seen();
    peer.send("1\r");
    ASSERT_TRUE(caller.shows("TARNKEL.ZIP")) << caller.seen();
    ASSERT_NO_FATAL_FAILURE(leave_and_end(caller, run));
}

TEST_F(DoorEditor, CallerHangingUpLeavesTheAreaAsItWas) {
    const std::string before = read(uploads("FILES.BBS"));
    const std::vector<std::string> files = uploads_folder();
    ProgramRun run(door());
    {
        CallerTerminal caller(peer);
        ASSERT_TRUE(caller.shows("Which Area?")) << caller.seen();
        peer.send("1\r");
        ASSERT_TRUE(caller.shows("TARNKEL.ZIP")) << caller.seen();
        peer.send("t\x0B");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    peer.hang_up();
    int status = run.wait_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    EXPECT_NE(run.shown().find("Lost Carrier!"), std::string::npos) << run.shown();
    EXPECT_EQ(read(uploads("FILES.BBS")), before);
    EXPECT_EQ(uploads_folder(), files);  // no backup, no half-written temporary file
}

TEST_F(DoorEditor, ACallerOnUtf8SeesUtf8AndTypesIt) {
    RunOptions o = door();
    o.env[0] = {"TARN_KEL_PORT1", "fd:3,utf8"};
    ProgramRun run(o);
    CallerTerminal caller(peer);
    ASSERT_TRUE(caller.shows("Which Area?")) << caller.seen();
    peer.send("1\r");
    // The listing's box in UTF-8, never as CP437 bytes.
    ASSERT_TRUE(caller.shows("\u2554\u2550\u2550")) << caller.seen();
    ASSERT_TRUE(caller.shows("TARNKEL.ZIP")) << caller.seen();
    EXPECT_EQ(caller.seen().find('\xC9'), std::string::npos);
    // TARNKEL.ZIP gets a description typed with an accent.
    peer.send(
        "\x1B[B\x1B[B\x1B[Be\x19"
        "Caf\u00e9 cr\u00e8me\r");
    ASSERT_TRUE(caller.shows("Caf\u00e9 cr\u00e8me")) << caller.seen();
    ASSERT_NO_FATAL_FAILURE(leave_and_end(caller, run));
    EXPECT_NE(read(uploads("FILES.BBS"))
                  .find("Caf\x82 cr\x8A"
                        "me"),
              std::string::npos)
        << read(uploads("FILES.BBS"));
}

TEST_F(DoorEditor, LostCarrierIsReportedBelowTheSysopsPicture) {
    // With an alternate screen the lines come on the shell's screen; without one (vt100)
    // below the picture of the caller's screen, which stays.
    for (const bool alternate : {true, false}) {
        SCOPED_TRACE(alternate ? "alternate screen" : "one screen");
        sample::write_sample_bbs(dir.path(), sample::standard_sample("1.10"));
        SocketPeer line;
        RunOptions o = door();
        o.line_fd = line.program_fd();
        o.local_terminal = true;  // the sysop watches the caller's screen
        if (!alternate) o.env.emplace_back("TERM", "vt100");
        ProgramRun run(o);
        {
            CallerTerminal caller(line);
            ASSERT_TRUE(caller.shows("Which Area?")) << caller.seen();
            line.send("1\r");
            ASSERT_TRUE(caller.shows("TARNKEL.ZIP")) << caller.seen();
            ASSERT_TRUE(run.wait_for("Don't save")) << run.shown();
        }
        line.hang_up();
        const int status = run.wait_end();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
        TerminalImage shown(25, 80);
        shown.feed(run.shown());
        const int exit_line = shown.row_of("TARN-KEL: exit(3)");
        const int carrier = shown.row_of("Lost Carrier!");
        EXPECT_GE(exit_line, 0) << run.shown();
        EXPECT_GT(carrier, exit_line) << run.shown();
        EXPECT_EQ(run.shown().substr(run.shown().size() - 2), "\r\n");
        // The picture stays above them (moved up as lines are added), or went with its screen.
        if (alternate) {
            EXPECT_EQ(shown.row_of("Don't save"), -1) << run.shown();
        } else {
            EXPECT_GT(exit_line, shown.row_of("Don't save")) << run.shown();
            EXPECT_GE(shown.row_of("ORPHAN.ARC"), 0);
        }
    }
}

}  // namespace
}  // namespace tk::test
