// scripts/demo as a new user runs it: on a clean clone of the tree (no build, no sample BBS),
// in a terminal, it builds what it needs, lays out the sample BBS and opens its area picker.
//
// The clone lives in the build folder and its build/ is kept between runs, so that a run
// after the first builds only what changed; the tree itself is made clean each time
// (everything else that is not committed goes). TK_DEMO_FROM_NOTHING=1 starts from a new
// clone without a build, as a fresh checkout is.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_support/program_run.h"

namespace tk {
namespace {

namespace fs = std::filesystem;

int shell(const std::string& command) {
    return std::system(command.c_str());
}

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A clean copy of the tree at its last commit; true when it could be made.
bool clean_clone(const std::string& clone) {
    const std::string source = quoted(TK_SOURCE_DIR);
    const char* fresh = std::getenv("TK_DEMO_FROM_NOTHING");
    if ((fresh && *fresh && *fresh != '0') || !fs::exists(clone + "/.git")) {
        fs::remove_all(clone);
        return shell("git clone -q " + source + " " + quoted(clone)) == 0;
    }
    const std::string git = "git -C " + quoted(clone) + " ";
    return shell(git + "fetch -q " + source + " HEAD") == 0 &&
           shell(git + "reset -q --hard FETCH_HEAD") == 0 &&
           shell(git + "clean -q -d -f -f -x -e /build") == 0;
}

TEST(Demo, OnACleanCloneBuildsAndOpensThePicker) {
    const std::string clone = std::string(TK_BINARY_DIR) + "/demo-clone";
    ASSERT_TRUE(clean_clone(clone));
    ASSERT_FALSE(fs::exists(clone + "/scratch"));

    test::RunOptions o;
    o.binary = "/bin/bash";
    o.args = {clone + "/scripts/demo"};
    o.directory = clone;
    const char* jobs = std::getenv("TK_JOBS");
    o.env = {{"TK_JOBS", jobs && *jobs ? jobs : "4"}};
    // What the user's own shell may have set must not lead the demo elsewhere.
    o.unset_env = {"TARN",    "TARN-KEL",        "TARN_KEL",
                   "HALCYON", "TARN_KEL_DRIVES", "TARN_KEL_TEST_EXIT"};
    test::ProgramRun run(o);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for("Which Area?", 1500)) << run.shown();
    EXPECT_THAT(run.shown(), ::testing::HasSubstr("UPLOADS"));
    EXPECT_TRUE(fs::exists(clone + "/scratch/demo/Tarn-Kel.cfg"));
    run.type("q\r");
    int status = run.wait_end(30);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << run.shown();
    EXPECT_TRUE(run.terminal_restored());
}

}  // namespace
}  // namespace tk
