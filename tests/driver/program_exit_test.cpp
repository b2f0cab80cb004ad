/*
 * Checks how program_exit ends a process: which message and status a code gives, in what order the
 * hooks of exit_hooks() run, and what happens when a hook calls program_exit again. Because the
 * call ends its process, it is made inside test::run_child, and the parent then compares the
 * status and the captured standard output and error. Hooks are set inside the child too, just
 * before the exit under test.
 */
#include "runtime/program_exit.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "host/screen/headless_screen.h"
#include "runtime/exit_hooks.h"
#include "term/display.h"
#include "test_support/child_run.h"
#include "text/catalogue.h"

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
        // Codes start at 1 and the array at 0, so code 4 is compared with texts[3]. The whole of
        // standard error must match, so an extra line would fail too.
        EXPECT_EQ(r.err, std::string(texts[code - 1]) + "\n") << code;
    }
}

TEST(ProgramExit, OtherCodesPrintNothingAndMinusOneEndsWith255) {
    for (int code : {0, 24, -1}) {
        test::ChildResult r = test::run_child([code] { program_exit(code); });
        ASSERT_TRUE(WIFEXITED(r.status)) << code;
        // An exit status keeps only the low eight bits: -1 & 0xFF is 255, while 0 and 24 are
        // unchanged.
        EXPECT_EQ(WEXITSTATUS(r.status), code & 0xFF);
        EXPECT_EQ(r.err, "") << code;
        EXPECT_EQ(msg_exit_text(code), nullptr);
    }
}

// Each hook prints its name, so the order of the steps shows on standard output; the
// message line goes to a headless screen, shown by the last step.
TEST(ProgramExit, RunsItsStepsInOrderAndSkipsReindexingForMinusOne) {
    // Static storage lets the captureless lambdas below name the screen, and keeps it alive for as
    // long as the display points at it.
    static host::HeadlessScreen screen;
    auto install = [] {
        LocalDevices devices;
        devices.screen = &screen;
        init_display(devices);
        // Hidden first, so that "cursor on" in the results proves the exit showed it again before
        // cbexit ran.
        cursor_hide();
        ExitHooks& h = exit_hooks();
        h.reindex_held_areas = [] { std::fputs("reindex ", stdout); };
        h.release_fossil = [] { std::fputs("fossil ", stdout); };
        h.raise_dtr = [] { std::fputs("dtr ", stdout); };
        h.cbexit = [] {
            // The exit line is read from row 1, and "TARN-KEL: exit(19)" fills exactly the 18
            // columns taken.
            std::printf("cbexit [%s] cursor %s", screen.row_text(1).substr(0, 18).c_str(),
                        screen.cursor_visible() ? "on" : "off");
        };
    };
    test::ChildResult r = test::run_child([&] {
        install();
        program_exit(19);
    });
    EXPECT_EQ(r.out, "reindex fossil dtr cbexit [TARN-KEL: exit(19)] cursor on");
    EXPECT_EQ(r.err, "specified area not found\n");

    r = test::run_child([&] {
        install();
        program_exit(-1);
    });
    // The 18 blanks show that -1 writes no exit line either, though the cursor still comes back.
    EXPECT_EQ(r.out, "fossil dtr cbexit [                  ] cursor on");
    EXPECT_EQ(WEXITSTATUS(r.status), 255);
}

TEST(ProgramExit, AFatalErrorInsideAStepRunsTheStepsAfterItOnceAndEndsWithItsCode) {
    test::ChildResult r = test::run_child([] {
        ExitHooks& h = exit_hooks();
        h.reindex_held_areas = [] {
            std::fputs("reindex ", stdout);
            // This nested call does not return to the hook: it carries on with the steps that
            // follow, so re-indexing is not started a second time.
            program_exit(22);
        };
        h.release_fossil = [] { std::fputs("fossil ", stdout); };
        h.raise_dtr = [] {
            std::fputs("dtr ", stdout);
            program_exit(3);  // the caller hung up meanwhile
        };
        h.cbexit = [] { std::fputs("cbexit", stdout); };
        program_exit(0);
    });
    // The re-indexing's code is reported by the step after it.
    EXPECT_EQ(r.out, "reindex \nTARN-KEL: exit(22)\n\nfossil dtr cbexit");
    // The latest code wins: 0 is replaced by 22 in the first hook, then by 3 in raise_dtr. Only
    // the final code's message reaches standard error, and there is no exit(3) line because that
    // step had already passed.
    EXPECT_EQ(WEXITSTATUS(r.status), 3);
    EXPECT_EQ(r.err, "Lost Carrier!\n");

    r = test::run_child([] {
        exit_hooks().reindex_held_areas = [] { program_exit(22); };
        program_exit(0);
    });
    // A failure in a step also overrides a run that was ending with 0.
    EXPECT_EQ(WEXITSTATUS(r.status), 22);
    EXPECT_EQ(r.err, "realloc failed - not enough memory\n");
}

}  // namespace
}  // namespace tk
