#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "areas/last_user.h"
#include "config/privileges.h"
#include "config/rights.h"
#include "config/settings.h"
#include "runtime/run_state.h"
#include "sample-bbs/sample_records.h"
#include "test_support/config_state.h"
#include "test_support/host_env.h"
#include "test_support/scratch_dir.h"

namespace tk {
namespace {

using ::testing::ExitedWithCode;

class CommandLine : public ::testing::Test {
  protected:
    static void parse(std::vector<std::string> args, int pass = 1) {
        args.insert(args.begin(), "tarn-kel");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        parse_command_line(static_cast<int>(argv.size()), argv.data(), pass);
    }
    test::CapturedDisplay screen_;
};

TEST_F(CommandLine, OptionsSetRunStateAndDisplayBits) {
    settings().mode_flags = DISP_BIOS | DISP_AVATAR;
    parse({"/L", "MY.CFG", "notes.txt", "-a12", "-b2400", "-p1", "-w", "-d", "-v", "-4", "-x"});
    const RunState& run = run_state();
    EXPECT_TRUE(run.list_mode);
    EXPECT_EQ(run.control_file, "MY.CFG");
    EXPECT_EQ(run.current_area, 12);
    EXPECT_TRUE(settings().has(OPT_AREA_GIVEN));
    EXPECT_EQ(run.baud, 2400);
    EXPECT_EQ(run.port, 1);
    EXPECT_EQ(run.requested_last_row, 42);
    EXPECT_EQ(screen().line_mode, 42);  // the line count select_display switches to
    EXPECT_EQ(settings().mode_flags, DISP_REMOTE | DISP_WATCHDOG | DISP_DTR | DISP_ANSI);
    parse({"-k", "-2"}, 2);
    EXPECT_EQ(settings().mode_flags & (DISP_REMOTE | DISP_BIOS), DISP_BIOS);
    EXPECT_EQ(run.requested_last_row, 24);
    EXPECT_EQ(screen().line_mode, 24);  // the second pass wins over what was asked before
}

TEST_F(CommandLine, TaskNumberReadsTheLastUserRecordOnlyWhenRemote) {
    test::ScratchDir dir;
    test::ScopedEnv no_tarn{"TARN", nullptr};
    settings().root_path = dir.path() + "/";
    parse({"-t3"});  // local: nothing is read (there is no file to read)
    EXPECT_EQ(run_state().task_number, 3);
    EXPECT_FALSE(settings().has(OPT_CALLER));

    // The first pass looks in the BBS root the parameter file named by TARN gives (here the
    // file's own folder), not in the working folder.
    dir.write("LASTUS0B.DAT", sample::lastus_record(0x50, 0, 7));
    dir.write("TARN.PRM", sample::bbs_parameter_file(1, ""));
    test::ScopedEnv tarn{"TARN", dir.path() + "/TARN"};
    settings().root_path.clear();
    parse({"-t11", "-p1"});
    EXPECT_TRUE(settings().has(OPT_CALLER));
    EXPECT_EQ(settings().operator_level, 0x50);
    EXPECT_EQ(run_state().current_area, 7);  // below priv_area: kept in its last area
    EXPECT_TRUE(run_state().caller_area_fixed);
    EXPECT_EQ(settings().option_flags & RIGHTS_ALL, 0);

    // The second pass, after the configuration computed the rights of level 0xD0, reads it
    // from the settled root path.
    settings().root_path = dir.path() + "/";
    settings().operator_level = 0xD0;
    compute_rights();
    parse({"-t11", "-p1"}, 2);
    EXPECT_EQ(run_state().current_area, 7);
    EXPECT_FALSE(settings().has(RIGHT_AREA));

    // A record that is not in the root TARN gives is left to the second pass, which ends
    // the run when it is not in the settled root either.
    test::reset_config_state();
    parse({"-t12", "-p1"});
    EXPECT_FALSE(settings().has(OPT_CALLER));
    settings().root_path = dir.path() + "/";
    EXPECT_EXIT(parse({"-t12", "-p1"}, 2), ExitedWithCode(13), "");
}

TEST_F(CommandLine, RemoteRunWithoutACallersRecordHasNormalLevel) {
    test::ScratchDir dir;
    dir.write("LASTUS01.DAT", sample::lastus_record(0xD0, 2400, 1));
    settings().root_path = dir.path() + "/";
    settings().level_kill = 0x50;  // priv_kill norm: a caller of normal level may kill
    parse({"-p1", "-b2400"}, 2);
    EXPECT_TRUE(settle_remote_caller_level());
    EXPECT_EQ(settings().operator_level, 0x50);
    EXPECT_EQ(settings().option_flags & RIGHTS_ALL, RIGHT_KILL);

    // With the caller's record the record's level counts; a local run keeps the sysop's.
    test::reset_config_state();
    settings().root_path = dir.path() + "/";
    parse({"-p1", "-b2400", "-t1"}, 2);
    EXPECT_FALSE(settle_remote_caller_level());
    EXPECT_EQ(settings().operator_level, 0xD0);
    EXPECT_EQ(settings().option_flags & RIGHTS_ALL, RIGHTS_ALL);
    test::reset_config_state();
    compute_rights();
    parse({"-k"}, 2);
    EXPECT_FALSE(settle_remote_caller_level());
    EXPECT_EQ(settings().operator_level, 0xD0);
    EXPECT_EQ(settings().option_flags & RIGHTS_ALL, RIGHTS_ALL);
}

TEST_F(CommandLine, UserFileMakesTheRunRemote) {
    test::ScratchDir dir;
    dir.write("CALLER.BBS", sample::user_file_record(10, 0, 4));
    settings().mode_flags = DISP_BIOS;
    parse({"-u", dir.path() + "/CALLER"});
    EXPECT_EQ(settings().mode_flags, DISP_REMOTE);
    EXPECT_EQ(settings().operator_level, 0xD0);
    EXPECT_EQ(run_state().current_area, -1);  // may change areas: the picker shows
    dir.write("SHORT.BBS", std::string(100, '\0'));
    EXPECT_EXIT(parse({"-u", dir.path() + "/SHORT"}), ExitedWithCode(14), "");
    EXPECT_EXIT(parse({"-u", dir.path() + "/NOBODY"}), ExitedWithCode(13), "");
}

TEST_F(CommandLine, UsageAndMissingControlFile) {
    for (std::vector<std::string> args :
         {std::vector<std::string>{"?"}, {"-h"}, {"-?"}, {"-l", "-c"}, {"-u"}, {"/H"}}) {
        EXPECT_EXIT(
            {
                parse(args);
                std::exit(99);
            },
            ExitedWithCode(0), "")
            << args.back();
    }
    test::ScratchDir dir;
    EXPECT_EXIT(parse({"-c", dir.path() + "/none.cfg"}), ExitedWithCode(4), "");
    dir.write("tk.cfg", "tarn 1.10\n");
    parse({"-c", dir.path() + "/tk.cfg"});
    EXPECT_EQ(run_state().control_file, dir.path() + "/tk.cfg");
}

}  // namespace
}  // namespace tk
