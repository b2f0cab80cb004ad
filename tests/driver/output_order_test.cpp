// The real tarn-kel as a shell, cron or a BBS's log sees it: --help and --version, and the
// order of what it writes when standard output and error share a pipe or a terminal, also
// with a log file named in the control file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "sample-bbs/sample_bbs.h"
#include "test_support/child_run.h"
#include "test_support/program_run.h"
#include "test_support/scratch_dir.h"

namespace tk {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The program in `folder` with standard output and error on one pipe (err left empty).
test::ChildResult run_piped(const std::string& folder, std::vector<std::string> args) {
    return test::run_child([&] {
        ::dup2(STDOUT_FILENO, STDERR_FILENO);
        if (::chdir(folder.c_str()) != 0) _exit(98);
        ::setenv("TARN_KEL_DRIVES", ("C=" + folder).c_str(), 1);
        ::setenv("TARN", "C:\\TARN", 1);
        for (const char* name :
             {"TARN-KEL", "TARN_KEL", "HALCYON", "TARN_KEL_PORT1", "TARN_KEL_TEST_EXIT"})
            ::unsetenv(name);
        std::string binary = test::tarn_kel_binary();
        std::vector<char*> argv{binary.data()};
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        _exit(97);
    });
}

// Positions of the texts in `out`, which must all be there, in this order.
void expect_in_order(const std::string& out, const std::vector<std::string>& texts) {
    std::size_t at = 0;
    for (const std::string& t : texts) {
        std::size_t found = out.find(t, at);
        ASSERT_NE(found, std::string::npos) << "\"" << t << "\" after " << at << " in:\n" << out;
        at = found + t.size();
    }
}

TEST(LongOptions, HelpAndVersionPrintAndEndWithZero) {
    test::ScratchDir dir;  // no control file: a normal run would end with code 4
    test::ChildResult help = run_piped(dir.path(), {"-k", "--help"});
    ASSERT_TRUE(WIFEXITED(help.status));
    EXPECT_EQ(WEXITSTATUS(help.status), 0) << help.out;
    EXPECT_EQ(help.out.rfind("Usage:   tarn-kel", 0), 0u) << help.out;
    EXPECT_THAT(help.out, HasSubstr("--version"));
    EXPECT_EQ(help.out.find('\r'), std::string::npos);

    test::ChildResult version = run_piped(dir.path(), {"--version"});
    ASSERT_TRUE(WIFEXITED(version.status));
    EXPECT_EQ(WEXITSTATUS(version.status), 0);
    EXPECT_EQ(version.out.rfind("tarn-kel (Tarn-Kel) 0.97\n", 0), 0u) << version.out;
    // The source it was built from, not the moment: two builds of one source say the same.
    EXPECT_THAT(version.out, HasSubstr("Linux edition, source ")) << version.out;
    EXPECT_THAT(version.out, Not(HasSubstr(__DATE__))) << version.out;

    // After -c the next argument is a file name, whatever it looks like.
    test::ChildResult named = run_piped(dir.path(), {"-c", "--help"});
    ASSERT_TRUE(WIFEXITED(named.status));
    EXPECT_EQ(WEXITSTATUS(named.status), 4) << named.out;
}

class WithLogLine : public ::testing::Test {
  protected:
    void SetUp() override {
        sample::SampleBbs bbs = sample::standard_sample("1.10");
        bbs.control_file += "log C:\\TK.LOG\n";
        sample::write_sample_bbs(dir.path(), bbs);
    }
    test::ScratchDir dir;
};

TEST_F(WithLogLine, APipeGetsEverythingInTheOrderItWasMade) {
    test::ChildResult r = run_piped(dir.path(), {"-a99"});
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 19);
    // Each on a line of its own, in the order they were made.
    expect_in_order(r.out, {"TARN File Area Manager", "\nparam file being updated\n",
                            "TARN-KEL: exit(19)\n", "specified area not found\n"});
    EXPECT_EQ(r.out.find('\r'), std::string::npos) << r.out;

    // The caller's record that is not there: its path, then the exit line and the message.
    r = run_piped(dir.path(), {"-p1", "-t5"});
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 13);
    expect_in_order(
        r.out, {"FOSSIL not installed...\nTARN_KEL_PORT1 is not set\n", "TARN File Area Manager",
                "\nC:\\LASTUS05.DAT\n", "TARN-KEL: exit(13)\n", "Can't open LastUser file\n"});
}

TEST(EndOfOutput, ARunsLastOutputEndsWithALineEnd) {
    test::ScratchDir dir;
    sample::SampleBbs bbs = sample::standard_sample("1.20");
    bbs.held_areas = {10};  // re-indexed at the end, its progress the run's last output
    sample::write_sample_bbs(dir.path(), bbs);
    test::ChildResult r = run_piped(dir.path(), {"-l"});
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.out;
    EXPECT_THAT(r.out, HasSubstr("saving area:    10"));
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n') << r.out;
}

TEST_F(WithLogLine, ATerminalShowsTheExitLineAndTheRecordsPath) {
    test::RunOptions o;
    o.args = {"-a99"};
    o.env = {{"TARN_KEL_DRIVES", "C=" + dir.path()}, {"TARN", "C:\\TARN"}};
    o.unset_env = {"TARN-KEL", "TARN_KEL", "HALCYON", "TARN_KEL_TEST_EXIT", "TARN_KEL_PORT1"};
    o.directory = dir.path();
    {
        test::ProgramRun run(o);
        int status = run.wait_end();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 19) << status;
        expect_in_order(run.shown(), {"TARN-KEL: exit(19)", "specified area not found"});
    }
    o.args = {"-p1", "-t5"};
    test::ProgramRun run(o);
    int status = run.wait_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 13) << status;
    expect_in_order(run.shown(), {"C:\\LASTUS05.DAT", "Can't open LastUser file"});
}

}  // namespace
}  // namespace tk
