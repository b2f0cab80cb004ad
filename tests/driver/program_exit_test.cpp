#include "driver/program_exit.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "driver/child_run.h"
#include "driver/exit_hooks.h"
#include "driver/exit_messages.h"

namespace tk {
namespace {

TEST(ProgramExit, CodesOneToTwentyThreeWriteTheirMessageToStandardError) {
    const char* texts[] = {
        "Not enough memory available",
        "unable to find any areas that you are privileged to access",
        "Lost Carrier!",
        "Unable to find Tarn-Kel configuration file",
        "can't open .PRM file",
        "fatal write error on .PRM file",
        "Unable to open configuration file",
        "Tarn version not specified",
        "file list processing aborted",
        "ANSI not loaded",
        "No system*.dat files found. Please run in Tarn directory.",
        "Can't alloc space for LastUser file",
        "Can't open LastUser file",
        "Bad read of LastUser file",
        "Can't produce list file, since no output file was declared",
        "begin tarn-kel missing in halcyon config file",
        "Unable to open SYSFILE.DAT",
        "internal processing error",
        "specified area not found",
        "cbinit error",
        "unable to locate sysfile.dat",
        "realloc failed - not enough memory",
        "Unable to locate filesbbs.dat - insure TARN environment is set properly",
    };
    for (int code = 1; code <= 23; ++code) {
        test::ChildResult r = test::run_child([code] { program_exit(code); });
        ASSERT_TRUE(WIFEXITED(r.status)) << code;
        EXPECT_EQ(WEXITSTATUS(r.status), code);
        EXPECT_EQ(r.err, std::string(texts[code - 1]) + "\r\n") << code;
    }
}

TEST(ProgramExit, OtherCodesPrintNothingAndMinusOneEndsWith255) {
    for (int code : {0, 24, -1}) {
        test::ChildResult r = test::run_child([code] { program_exit(code); });
        ASSERT_TRUE(WIFEXITED(r.status)) << code;
        EXPECT_EQ(WEXITSTATUS(r.status), code & 0xFF);
        EXPECT_EQ(r.err, "") << code;
        EXPECT_EQ(exit_message(code), nullptr);
    }
}

// Each hook prints its name, so the order of the steps shows on standard output.
TEST(ProgramExit, RunsItsStepsInOrderAndSkipsReindexingForMinusOne) {
    auto install = [] {
        ExitHooks& h = exit_hooks();
        h.cursor_on = [] { std::fputs("cursor ", stdout); };
        h.reindex_held_areas = [] { std::fputs("reindex ", stdout); };
        h.message_line = [](const char* text) { std::fputs(text, stdout); };
        h.close_log = [] { std::fputs("log ", stdout); };
        h.release_fossil = [] { std::fputs("fossil ", stdout); };
        h.restore_line_count = [] { std::fputs("lines ", stdout); };
        h.raise_dtr = [] { std::fputs("dtr ", stdout); };
        h.cbexit = [] { std::fputs("cbexit", stdout); };
    };
    test::ChildResult r = test::run_child([&] {
        install();
        program_exit(19);
    });
    EXPECT_EQ(r.out, "cursor reindex \nTARN-KEL: exit(19)\nlog fossil lines dtr cbexit");
    EXPECT_EQ(r.err, "specified area not found\r\n");

    r = test::run_child([&] {
        install();
        program_exit(-1);
    });
    EXPECT_EQ(r.out, "cursor log fossil lines dtr cbexit");
    EXPECT_EQ(WEXITSTATUS(r.status), 255);
}

TEST(ProgramExit, AFatalErrorInsideAStepEndsWithItsCodeWithoutRunningStepsTwice) {
    test::ChildResult r = test::run_child([] {
        exit_hooks().cursor_on = [] { std::fputs("cursor ", stdout); };
        exit_hooks().reindex_held_areas = [] { program_exit(22); };
        program_exit(0);
    });
    EXPECT_EQ(r.out, "cursor ");
    EXPECT_EQ(WEXITSTATUS(r.status), 22);
    EXPECT_EQ(r.err, "realloc failed - not enough memory\r\n");
}

}  // namespace
}  // namespace tk
