// Every way the real program ends on a failure: the exit code, what goes to standard error and
// that no file of the BBS has changed. Each row lays out a sample BBS, breaks one thing and runs
// tarn-kel on it (-l runs without a terminal; the lost carrier as a door whose caller hangs up).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sample-bbs/sample_bbs.h"
#include "stored_layout.h"
#include "test_support/child_run.h"
#include "test_support/program_run.h"
#include "test_support/remote_peer.h"
#include "test_support/scratch_dir.h"

namespace tk::test {
namespace {

namespace fs = std::filesystem;

// Every file below the folder with its bytes.
std::map<std::string, std::string> snapshot(const ScratchDir& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
        if (!e.is_regular_file()) continue;
        const std::string leaf = e.path().filename().string();
        if (leaf[0] == '.' && leaf.find(".tk") != std::string::npos) continue;
        const std::string relative = fs::relative(e.path(), dir.path()).string();
        files[relative] = dir.read(relative);
    }
    return files;
}

// The program's temporaries left in the folder.
std::vector<std::string> temporaries(const ScratchDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
        const std::string leaf = e.path().filename().string();
        if (leaf[0] == '.' && leaf.find(".tk") != std::string::npos) names.push_back(leaf);
    }
    return names;
}

// The names of the files that differ between two snapshots, or are in only one. The
// program's own temporaries (".NAME.tkPID-N" beside the file they stand for) are never the
// sysop's files and are left out.
std::vector<std::string> changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : before) {
        auto it = after.find(name);
        if (it == after.end() || it->second != bytes) names.push_back(name);
    }
    for (const auto& [name, bytes] : after)
        if (!before.count(name)) names.push_back(name);
    return names;
}

struct ExitPath {
    const char* name;
    const char* version;
    std::function<void(const ScratchDir&)> damage;
    std::vector<std::string> args;                         // after the program name
    std::vector<std::pair<std::string, std::string>> env;  // besides the drive map
    int code;                                              // the exit status
    std::string err;                                       // standard error, whole
    std::string out_has = {};                              // in standard output
    std::vector<std::string> written = {};  // files the run rightly writes before its end
};

ChildResult run_list(const ScratchDir& dir, const ExitPath& path) {
    return run_child([&] {
        ::setenv("TARN_KEL_DRIVES", ("C=" + dir.path()).c_str(), 1);
        ::setenv("TARN", "C:\\TARN", 1);
        ::unsetenv("TARN-KEL");
        ::unsetenv("HALCYON");
        for (const auto& [name, value] : path.env)
            ::setenv(name.c_str(), value.c_str(), 1);
        ::chdir(dir.path().c_str());
        std::vector<std::string> args = path.args;
        std::vector<char*> argv{const_cast<char*>("tarn-kel")};
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(tarn_kel_binary().c_str(), argv.data());
        ::_exit(99);
    });
}

// A damaged record (its description length out of range) in area 1 of the database.
void damage_a_record(const ScratchDir& dir) {
    std::string data = dir.read("filesbbs.dat");
    const std::size_t at = data.find("TARNKEL.ZIP");
    ASSERT_NE(at, std::string::npos);
    // The record starts 2 bytes before its name; its description length is at 36.
    const std::size_t record = at - 2;
    data[record + 36] = '\xFF';
    data[record + 37] = '\x7F';
    dir.write("filesbbs.dat", data);
}

#ifdef TK_EIO_SHIM
// A HOLD file left by an earlier run for area 3, which -l re-indexes at its end.
void hold_area_three(const ScratchDir& dir) {
    ExpectedRecord held;
    held.area = 3;
    held.name = "HELD.ZIP";
    held.flags = 0x0001;
    held.description = "from the HOLD file";
    dir.write("FA00003.TMP", layout(held));
}
#endif

// One clean -l run first: it writes the parameter cache and the lists, so that what the
// failing run leaves can be compared with a settled BBS.
void prime(const ScratchDir& dir) {
    const ChildResult r = run_list(dir, {"prime", "", nullptr, {"-l"}, {}, 0, ""});
    ASSERT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.out << r.err;
}

std::vector<ExitPath> exit_paths() {
    std::vector<ExitPath> paths = {
        {"MissingControlFile",
         "1.10",
         nullptr,
         {"-l", "-c", "C:\\NONE.CFG"},
         {},
         4,
         "Unable to find Tarn-Kel configuration file\n"},
        {"ControlFileUnreadable",
         "1.10",
         [](const ScratchDir& dir) {
             fs::remove(dir.path() + "/Tarn-Kel.prm");  // so that the control file is read
             fs::remove(dir.path() + "/Tarn-Kel.cfg");
             fs::create_directory(dir.path() + "/Tarn-Kel.cfg");
         },
         {"-l"},
         {},
         7,
         "Unable to open configuration file\n"},
        {"ControlFileWithoutTarnVersion",
         "1.10",
         [](const ScratchDir& dir) {
             fs::remove(dir.path() + "/Tarn-Kel.prm");
             dir.write("Tarn-Kel.cfg", "; no version\r\nroot C:\\\r\n");
         },
         {"-l"},
         {},
         8,
         "Tarn version not specified\n"},
        {"NoAreaFiles",
         "1.10",
         [](const ScratchDir& dir) {
             for (const auto& e : fs::directory_iterator(dir.path())) {
                 const std::string name = e.path().filename().string();
                 if (name.rfind("SYSTEM", 0) == 0) fs::remove(e.path());
             }
         },
         {"-l"},
         {},
         11,
         "No system*.dat files found. Please run in Tarn directory.\n",
         "TARN-KEL: exit(11)"},
        {"NoSysfile",
         "1.20",
         [](const ScratchDir& dir) { fs::remove(dir.path() + "/sysfile.dat"); },
         {"-l"},
         {},
         17,
         "Unable to open SYSFILE.DAT\n"},
        {"NoFilesDatabase",
         "1.20",
         [](const ScratchDir& dir) { fs::remove(dir.path() + "/filesbbs.dat"); },
         {"-l"},
         {},
         255,
         ""},
        {"DamagedDatabaseRecord",
         "1.20",
         damage_a_record,
         {"-l"},
         {},
         255,
         "",
         "data file read error at 335 in C:\\filesbbs.dat (record TARNKEL.ZIP of area 1): its "
         "text lengths run past the end of the file"},
    };
    // The caller's record named by -u: missing, or shorter than a record.
    paths.push_back({"CallerRecordMissing",
                     "1.20",
                     nullptr,
                     {"-l", "-u", "C:\\NOBODY"},
                     {},
                     13,
                     "Can't open LastUser file\n"});
    paths.push_back({"CallerRecordShort",
                     "1.20",
                     [](const ScratchDir& dir) { dir.write("SHORT.BBS", std::string(100, 'x')); },
                     {"-l", "-u", "C:\\SHORT"},
                     {},
                     14,
                     "Bad read of LastUser file\n"});
    // The local screen is to be driven by ANSI codes, its cursor report never comes (no
    // terminal), and the question whether to go on gets no yes.
    paths.push_back({"AnsiCheckDeclined",
                     "1.20",
                     [](const ScratchDir& dir) {
                         std::string cfg = dir.read("Tarn-Kel.cfg");
                         const std::size_t at = cfg.find("local color\r\n");
                         ASSERT_NE(at, std::string::npos);
                         cfg.insert(at, "local ansi\r\n");
                         dir.write("Tarn-Kel.cfg", cfg);
                         fs::remove(dir.path() + "/Tarn-Kel.prm");  // read the control file
                     },
                     {},
                     {},
                     10,
                     "ANSI not loaded\n",
                     "\n ANSI.SYS isn't loaded! Continue anyway? ",
                     {"Tarn-Kel.prm"}});
#ifdef TK_EIO_SHIM
    // The parameter cache is made again (the control file is newer) and cannot be created,
    // or its temporary file cannot be synced: the old cache stays.
    const auto newer_control_file = [](const ScratchDir& dir) {
        struct stat cache;
        ASSERT_EQ(::stat((dir.path() + "/Tarn-Kel.prm").c_str(), &cache), 0);
        ASSERT_TRUE(sample::set_file_time(dir.path() + "/Tarn-Kel.cfg", cache.st_mtime + 86400));
    };
    paths.push_back({"CacheCannotBeCreated",
                     "1.20",
                     newer_control_file,
                     {"-l"},
                     {{"LD_PRELOAD", TK_EIO_SHIM},
                      {"TK_EIO_CALL", "open"},
                      {"TK_EIO_NAME", "Tarn-Kel.prm"},
                      {"TK_EIO_AT", "1"}},
                     5,
                     "can't open .PRM file\n",
                     "param file being updated"});
    paths.push_back({"CacheWriteFails",
                     "1.20",
                     newer_control_file,
                     {"-l"},
                     {{"LD_PRELOAD", TK_EIO_SHIM},
                      {"TK_EIO_CALL", "fsync"},
                      {"TK_EIO_NAME", "Tarn-Kel.prm"},
                      {"TK_EIO_AT", "1"}},
                     6,
                     "fatal write error on .PRM file\n",
                     "param file being updated"});
    // The lists are written first; the re-index of the held area at the end fails and leaves
    // the old index set and the HOLD file.
    paths.push_back(
        {"FailedReindexWrite",
         "1.20",
         hold_area_three,
         {"-l"},
         {{"LD_PRELOAD", TK_EIO_SHIM}, {"TK_EIO_NAME", "filesbbs.nd$"}, {"TK_EIO_AT", "1"}},
         255,
         "context: creating new btree file, function: cbcreate\nerror putting disk block\n",
         "",
         {"ALLFILES.TXT"}});
#endif
    return paths;
}

TEST(ExitPaths, EachFailureEndsWithItsCodeAndTextAndChangesNoFile) {
    for (const ExitPath& path : exit_paths()) {
        SCOPED_TRACE(path.name);
        ScratchDir dir;
        sample::write_sample_bbs(dir.path(), sample::standard_sample(path.version));
        prime(dir);
        if (path.damage) path.damage(dir);
        const auto before = snapshot(dir);
        const ChildResult r = run_list(dir, path);
        ASSERT_TRUE(WIFEXITED(r.status)) << r.status;
        EXPECT_EQ(WEXITSTATUS(r.status), path.code) << r.out << r.err;
        EXPECT_EQ(r.err, path.err) << r.out;
        EXPECT_NE(r.out.find(path.out_has), std::string::npos) << r.out;
        EXPECT_EQ(changed(before, snapshot(dir)), path.written);
        // The end unwinds the writers still open, and each takes its temporary file away.
        EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
    }
}

// A caller who hangs up at the area picker: 3 and "Lost Carrier!", nothing written.
TEST(ExitPaths, LostCarrierAtTheAreaPicker) {
    ScratchDir dir;
    sample::write_sample_bbs(dir.path(), sample::standard_sample("1.20"));
    prime(dir);
    const auto before = snapshot(dir);
    SocketPeer peer;
    RunOptions o = run_on_bbs(dir.path());
    o.args = {"-p1", "-b38400"};
    o.env.push_back({"TARN_KEL_PORT1", "fd:3"});
    o.line_fd = peer.program_fd();
    ProgramRun run(o);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for("Which Area?")) << run.shown();
    peer.hang_up();
    const int status = run.wait_end(20);
    ASSERT_TRUE(WIFEXITED(status)) << run.shown();
    EXPECT_EQ(WEXITSTATUS(status), 3) << run.shown();
    EXPECT_NE(run.shown().find("Lost Carrier!"), std::string::npos) << run.shown();
    EXPECT_TRUE(run.terminal_restored());
    EXPECT_EQ(changed(before, snapshot(dir)), std::vector<std::string>{});
}

}  // namespace
}  // namespace tk::test
