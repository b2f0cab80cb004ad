// A caller through the door does what its level allows and no more: the X form of the files
// database, the start area of its record, the raw directory's mask, and files whose real
// place (after symbolic links) is outside the drive map or is one of the BBS's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "remote/caller_terminal.h"
#include "sample-bbs/sample_bbs.h"
#include "sample-bbs/sample_records.h"
#include "test_support/program_run.h"
#include "test_support/remote_peer.h"
#include "test_support/scratch_dir.h"

namespace tk::test {
namespace {

namespace fs = std::filesystem;

const std::string DOWN = "\x1B[B";

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

std::string read_file(const fs::path& path) {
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

class DoorRights : public ::testing::Test {
  protected:
    void write(const std::string& version, const std::string& extra_control = {}) {
        bbs = sample::standard_sample(version);
        bbs.control_file += extra_control;
        rewrite();
    }
    // The control file keeps the samples' fixed time: a cache an earlier run compiled would
    // look newer than a changed one.
    void rewrite() {
        fs::remove(host("C:\\Tarn-Kel.prm"));
        sample::write_sample_bbs(dir.path(), bbs);
    }
    // The door for a caller of `level` whose record names `last_area`.
    RunOptions door(std::uint8_t level, std::uint16_t last_area = 1) const {
        sample::write_dos_file(dir.path(), "C:\\LASTUS07.DAT",
                               sample::lastus_record(level, 2400, last_area));
        RunOptions o;
        o.args = {"-p1", "-t7"};
        o.env = {{"TARN_KEL_PORT1", "fd:3"},
                 {"TARN_KEL_DRIVES", "C=" + dir.path()},
                 {"TARN", "C:\\TARN"}};
        o.unset_env = {"TARN-KEL", "HALCYON", "TARN_KEL_TEST_EXIT", "TARN_KEL"};
        o.directory = dir.path();
        o.local_terminal = false;
        o.line_fd = peer.program_fd();
        return o;
    }
    std::string host(const std::string& dos) const { return sample::host_path_in(dir.path(), dos); }
    // Every file of the BBS with its bytes, but the compiled cache, which a first run makes,
    // and the caller's record, which the test writes.
    std::map<std::string, std::string> tree() const {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
            if (!e.is_regular_file() || e.path().extension() == ".prm" ||
                e.path().filename() == "LASTUS07.DAT")
                continue;
            files[e.path().string()] = read_file(e.path());
        }
        return files;
    }
    // Leaves the listing (saving) and the picker; the run ends with 0.
    void leave(CallerScreen& caller, ProgramRun& run, bool picker = true) {
        peer.send("q");
        if (picker) {
            ASSERT_TRUE(caller.shows("Which Area?")) << caller.seen();
            peer.send("q\r");
        }
        const int status = run.wait_end();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << run.shown();
    }

    ScratchDir dir;
    SocketPeer peer;
    sample::SampleBbs bbs;
};

// TARNKEL.ZIP is the seventh line of area 1 in the files database.
const std::string TO_TARNKEL = repeat(DOWN, 6);

// On TARNKEL.ZIP: X, then the alternate path set to the games area's folder; the move is
// confirmed.
const std::string MOVE_TO_GAMES = TO_TARNKEL + "x" + repeat(DOWN, 6) +
                                  "\r\x19"
                                  "C:\\FILES\\GAMES\r"
                                  "\ry";  // Enter after the error line naming the file there

TEST_F(DoorRights, TheFormNeedsTheKillRightAndTheMoveTheAreaAndRawDirectoryRightsToo) {
    bbs = sample::standard_sample("1.20");
    bbs.areas[0].privilege = 0x10;
    rewrite();
    const auto before = tree();
    {
        // A twit confined to area 1: every value is shown only, hot keys and all.
        ProgramRun run(door(0x10));
        CallerScreen caller(peer);
        ASSERT_TRUE(caller.shows("TARNKEL.ZIP")) << caller.seen();
        peer.send(TO_TARNKEL + "x");
        ASSERT_TRUE(caller.shows("extra file parameters")) << caller.seen();
        ASSERT_TRUE(caller.shows("Shown only: changing these values needs the right to kill"))
            << caller.seen();
        // The hot keys of the actions do nothing; Q leaves.
        peer.send("uftq");
        ASSERT_TRUE(caller.shows("TARNKEL.ZIP")) << caller.seen();
        ASSERT_NO_FATAL_FAILURE(leave(caller, run, false));
    }
    {
        const auto after = tree();
        for (const auto& [path, bytes] : after)
            EXPECT_TRUE(before.count(path) && before.at(path) == bytes) << path;
        EXPECT_EQ(after.size(), before.size());
    }
    EXPECT_TRUE(fs::exists(host("C:\\FILES\\UPLOADS\\TARNKEL.ZIP")));
    {
        // The kill right alone: the values are open, the alternate path is shown only.
        write("1.20", "priv_kill norm\n");
        ProgramRun run(door(0x50));
        CallerScreen caller(peer);
        ASSERT_TRUE(caller.shows("Which Area?")) << caller.seen();
        peer.send("1\r");
        ASSERT_TRUE(caller.shows("TARNKEL.ZIP")) << caller.seen();
        peer.send(TO_TARNKEL + "x");
        ASSERT_TRUE(caller.shows("alt path shown only")) << caller.seen();
        peer.send("q");
        ASSERT_TRUE(caller.shows("TARNKEL.ZIP")) << caller.seen();
        ASSERT_NO_FATAL_FAILURE(leave(caller, run));
    }
    {
        // The sysop has every right: the file moves.
        write("1.20");
        ProgramRun run(door(0xD0));
        CallerScreen caller(peer);
        ASSERT_TRUE(caller.shows("Which Area?")) << caller.seen();
        peer.send("1\r");
        ASSERT_TRUE(caller.shows("TARNKEL.ZIP")) << caller.seen();
        peer.send(MOVE_TO_GAMES);
        ASSERT_TRUE(caller.shows("extra file parameters")) << caller.seen();
        EXPECT_EQ(caller.seen().find("Shown only"), std::string::npos);
        peer.send("q");
        ASSERT_TRUE(caller.shows("TARNKEL.ZIP")) << caller.seen();
        ASSERT_NO_FATAL_FAILURE(leave(caller, run));
    }
    EXPECT_FALSE(fs::exists(host("C:\\FILES\\UPLOADS\\TARNKEL.ZIP")));
    EXPECT_TRUE(fs::exists(host("C:\\FILES\\GAMES\\TARNKEL.ZIP")));
}

TEST_F(DoorRights, AnAlternatePathNeverLeadsARemoteCallerIntoTheBbsRootOrAHigherArea) {
    write("1.20", "priv_kill ass\npriv_rawdir ass\n");
    const auto before = tree();
    for (const std::string target : {"C:\\", "C:\\FILES\\SYSOP", "C:\\FILES\\SYSOP\\SUB"}) {
        SCOPED_TRACE(target);
        ProgramRun run(door(0xB0));
        CallerScreen caller(peer);
        ASSERT_TRUE(caller.shows("Which Area?")) << caller.seen();
        peer.send("1\r");
        ASSERT_TRUE(caller.shows("TARNKEL.ZIP")) << caller.seen();
        peer.send(TO_TARNKEL + "x" + repeat(DOWN, 6) + "\r\x19" + target + "\r");
        ASSERT_TRUE(caller.shows("unable to locate directory")) << caller.seen();
        peer.send("\rq");
        ASSERT_TRUE(caller.shows("TARNKEL.ZIP")) << caller.seen();
        ASSERT_NO_FATAL_FAILURE(leave(caller, run));
        EXPECT_EQ(tree(), before);
        EXPECT_FALSE(fs::exists(host("C:\\FILES\\SYSOP\\SUB")));
    }
}

TEST_F(DoorRights, AStartAreaAboveTheCallersLevelIsNeverOpened) {
    // A caller of normal level may not change areas here: its record's area is the one.
    write("1.10", "priv_area wor\n");
    {
        ProgramRun run(door(0x50, 10));
        CallerScreen caller(peer);
        const int status = run.wait_end();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status << run.shown();
        EXPECT_NE((run.shown() + caller.seen())
                      .find("unable to find any areas that you are privileged to access"),
                  std::string::npos)
            << run.shown() << caller.seen();
        EXPECT_EQ(caller.seen().find("NODELIST.ZIP"), std::string::npos) << caller.seen();
    }
    {
        ProgramRun run(door(0x50, 3));
        CallerScreen caller(peer);
        ASSERT_TRUE(caller.shows("TETRIS.ZIP")) << caller.seen();
        ASSERT_NO_FATAL_FAILURE(leave(caller, run, false));
    }
}

TEST_F(DoorRights, TheRawDirectoryMaskIsAPlainPattern) {
    write("1.10");
    ProgramRun run(door(0xD0));
    CallerScreen caller(peer);
    ASSERT_TRUE(caller.shows("Which Area?")) << caller.seen();
    peer.send("1\r");
    ASSERT_TRUE(caller.shows("TARNKEL.ZIP")) << caller.seen();
    for (const std::string mask : {"..\\*.*", "C:*.*", "\\FILES\\*.*", "/*"}) {
        SCOPED_TRACE(mask);
        peer.send("w\r" + mask + "\r");
        ASSERT_TRUE(caller.shows("directory: C:\\FILES\\UPLOADS")) << caller.seen();
        ASSERT_TRUE(caller.shows("Press ENTER")) << caller.seen();
        peer.send("\r");
    }
    EXPECT_EQ(caller.seen().find("<DIR>"), std::string::npos) << caller.seen();
    // The folder itself, typed, lists its subfolders.
    peer.send("w\\FILES\r*.*\r");
    ASSERT_TRUE(caller.shows("<DIR>")) << caller.seen();
    ASSERT_TRUE(caller.shows("Press ENTER")) << caller.seen();
    peer.send("\r");
    ASSERT_TRUE(caller.shows("TARNKEL.ZIP")) << caller.seen();
    ASSERT_NO_FATAL_FAILURE(leave(caller, run));
}

// Area 1 with LEAK.DOC, a link to a file outside the drive map, and CFG.DOC, a link to the
// control file, listed after TARNKEL.ZIP.
class LinkedFiles : public DoorRights {
  protected:
    void SetUp() override {
        bbs = sample::standard_sample("1.10");
        std::string& listing = bbs.areas[0].files_bbs;
        const std::size_t at = listing.find("README.TXT");
        listing.insert(at, "LEAK.DOC     A link out\nCFG.DOC      A link to the control file\n");
        sample::write_sample_bbs(dir.path(), bbs);
        outside.write("secret.txt", "TOPSECRET\r\n");
        fs::create_symlink(fs::path(outside.path()) / "secret.txt",
                           host("C:\\FILES\\UPLOADS\\LEAK.DOC"));
        fs::create_symlink(host("C:\\Tarn-Kel.cfg"), host("C:\\FILES\\UPLOADS\\CFG.DOC"));
    }
    ScratchDir outside;
};

TEST_F(LinkedFiles, ARemoteCallerCannotViewDeleteOrRenameThem) {
    ProgramRun run(door(0xD0));
    CallerScreen caller(peer);
    ASSERT_TRUE(caller.shows("Which Area?")) << caller.seen();
    peer.send("1\r");
    ASSERT_TRUE(caller.shows("TARNKEL.ZIP")) << caller.seen();
    const auto outside_time = fs::last_write_time(fs::path(outside.path()) / "secret.txt");
    peer.send(repeat(DOWN, 4) + "l");
    ASSERT_TRUE(caller.shows("Can't open")) << caller.seen();
    peer.send("\rv");
    ASSERT_TRUE(caller.shows("Couldn't open file")) << caller.seen();
    peer.send("\r\r");  // each reader of V tries, and the end says so
    ASSERT_TRUE(caller.shows("not a valid archive format")) << caller.seen();
    peer.send("\rb");
    ASSERT_TRUE(caller.shows("utime failed")) << caller.seen();
    peer.send("\r" + DOWN + "l");
    ASSERT_TRUE(caller.shows("Can't open")) << caller.seen();
    peer.send("\r");
    // Delete and rename both links; neither goes.
    peer.send("dy");
    ASSERT_TRUE(caller.shows("Couldn't delete file!")) << caller.seen();
    peer.send("\r" + std::string("\x1B[A") + "dy");
    ASSERT_TRUE(caller.shows("Couldn't delete file!")) << caller.seen();
    peer.send("\r");
    // The text file after them is shown.
    peer.send(repeat(DOWN, 2) + "l");
    ASSERT_TRUE(caller.shows("Read me first.")) << caller.seen();
    peer.send("\r");
    ASSERT_TRUE(caller.shows("TARNKEL.ZIP")) << caller.seen();
    ASSERT_NO_FATAL_FAILURE(leave(caller, run));
    EXPECT_EQ(caller.seen().find("TOPSECRET"), std::string::npos);
    EXPECT_EQ(caller.seen().find("priv_kill"), std::string::npos);
    EXPECT_TRUE(fs::is_symlink(host("C:\\FILES\\UPLOADS\\LEAK.DOC")));
    EXPECT_TRUE(fs::is_symlink(host("C:\\FILES\\UPLOADS\\CFG.DOC")));
    EXPECT_EQ(fs::last_write_time(fs::path(outside.path()) / "secret.txt"), outside_time);
}

TEST_F(LinkedFiles, ARemoteCallerNeverSeesAListingLinkedFromOffTheDriveMap) {
    outside.write("list.bbs", "SECRET.ZIP   Not for callers\r\n");
    const std::string games = host("C:\\FILES\\GAMES\\FILES.BBS");
    fs::remove(games);
    fs::create_symlink(fs::path(outside.path()) / "list.bbs", games);
    ProgramRun run(door(0xD0));
    CallerScreen caller(peer);
    ASSERT_TRUE(caller.shows("Which Area?")) << caller.seen();
    peer.send("3\r");
    ASSERT_TRUE(caller.shows("Read error on file C:\\FILES\\GAMES\\FILES.BBS")) << caller.seen();
    peer.send("\r");
    ASSERT_TRUE(caller.shows("Which Area?")) << caller.seen();
    peer.send("q\r");
    const int status = run.wait_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << run.shown();
    EXPECT_EQ(caller.seen().find("SECRET.ZIP"), std::string::npos) << caller.seen();
    EXPECT_EQ(outside.read("list.bbs"), "SECRET.ZIP   Not for callers\r\n");
}

TEST_F(LinkedFiles, TheSysopAtTheConsoleViewsThem) {
    ProgramRun run(run_on_bbs(dir.path()));
    ASSERT_TRUE(run.open_area("1")) << run.shown();
    run.type(repeat(DOWN, 4) + "l");
    ASSERT_TRUE(run.wait_for("TOPSECRET")) << run.shown();
    run.type("\r");
    ASSERT_TRUE(run.wait_for(")Don't save")) << run.shown();
    const int status = run.save_and_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << run.shown();
}

}  // namespace
}  // namespace tk::test

namespace tk::test {
namespace {

// Listings written by others hold terminal commands: a title (OSC), a clear screen, a form
// feed, an AVATAR cursor move and a run of ESC. They reach the caller as data.
TEST_F(DoorRights, TerminalCommandsInAListingReachTheCallerAsData) {
    bbs = sample::standard_sample("1.10");
    bbs.areas[0].files_bbs =
        " Comment \x1B]0;PWNED\x07 and \x1B[2J and \x0C\n"
        "TARNKEL.ZIP  Title \x1B]0;PWNED\x07 clear \x1B[2Jx feed \x0C move \x16\x08\x01\x01 "
        "run \x19\x1B\x39\n"
        "README.TXT   \x1B[1;33mok \x16\x01\x0E"
        "Coloured text\n";
    rewrite();
    RunOptions o = door(0xD0);
    o.local_terminal = true;  // the sysop's console watches
    ProgramRun run(o);
    CallerScreen caller(peer);
    ASSERT_TRUE(caller.shows("Which Area?")) << caller.seen();
    peer.send("1\r");
    ASSERT_TRUE(caller.shows("Coloured text")) << caller.seen();
    // The line in question of D, the line editor of E, and back.
    peer.send(DOWN + "dn");
    ASSERT_TRUE(caller.shows("Delete")) << caller.seen();
    peer.send("e");
    ASSERT_TRUE(caller.shows("OVER WRITE")) << caller.seen();
    peer.send("\x1B");
    ASSERT_NO_FATAL_FAILURE(leave(caller, run));
    const std::string seen = caller.seen();
    EXPECT_EQ(seen.find("\x1B]"), std::string::npos);
    EXPECT_EQ(seen.find('\x0C'), std::string::npos);
    EXPECT_EQ(seen.find("\x1B\x1B"), std::string::npos);
    EXPECT_EQ(seen.find("clear \x1B[2J"), std::string::npos);
    EXPECT_NE(seen.find("clear \x9B[2Jx"), std::string::npos);
    EXPECT_NE(seen.find("move \x96\x88"), std::string::npos);
    EXPECT_NE(seen.find("\x1B[1;33mok"), std::string::npos);  // a colour stays a colour
    EXPECT_EQ(run.shown().find("\x1B]0;PWNED"), std::string::npos);
    // The listing on disk is as it was: only what is shown changes.
    EXPECT_NE(read_file(host("C:\\FILES\\UPLOADS\\FILES.BBS")).find("\x1B]0;PWNED\x07"),
              std::string::npos);
}

}  // namespace
}  // namespace tk::test
