/*
 * Checks reading and setting environment variables, running a command through the shell, and
 * choosing and starting an interactive shell. Variables are changed in scopes, so one case does
 * not leak into the next, and children inherit them, which lets commands report back through files
 * in a scratch folder.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "host/env.h"
#include "host/process.h"
#include "test_support/host_env.h"
#include "test_support/scratch_dir.h"

namespace tk::host {
namespace {

TEST(Env, NamesWithAHyphen) {
    test::ScopedEnv set("TARN-KEL", "/srv/bbs/tk");
    EXPECT_EQ(get_env("TARN-KEL"), "/srv/bbs/tk");
    test::ScopedEnv empty("TK_EMPTY_VALUE", "");
    // An empty value is told apart from an unset name, which gives nullopt.
    EXPECT_EQ(get_env("TK_EMPTY_VALUE"), "");
    EXPECT_EQ(get_env("TK_SURELY_NOT_SET"), std::nullopt);
    ASSERT_TRUE(set_env("TK-SET-HERE", "x y"));
    EXPECT_EQ(get_env("TK-SET-HERE"), "x y");
    // "=" separates name from value in the environment, so it can't be part of a name.
    EXPECT_FALSE(set_env("A=B", "x"));
    ::unsetenv("TK-SET-HERE");
}

TEST(Process, RunCommandReturnsTheExitStatus) {
    test::ScratchDir dir;
    EXPECT_EQ(run_command("exit 0"), 0);
    EXPECT_EQ(run_command("exit 7"), 7);
    // The shell kills itself with signal 15, reported as 128 + 15 = 143.
    EXPECT_EQ(run_command("kill -TERM $$"), 128 + 15);
    EXPECT_EQ(run_command("nosuchcommand_tk 2>/dev/null"), 127);
    // The command sees the environment set by the program.
    test::ScopedEnv prompt("PROMPT", "[Tarn-Kel Shell]$_$P$G");
    ASSERT_EQ(run_command("printf %s \"$PROMPT\" > '" + dir.path() + "/p.txt'"), 0);
    EXPECT_EQ(dir.read("p.txt"), "[Tarn-Kel Shell]$_$P$G");
}

TEST(Process, ShellChoice) {
    test::ScratchDir dir;
    // The script records the name it was started by and exits with 3, so name and status can both
    // be checked.
    dir.write("shell.sh", "#!/bin/sh\necho \"$0\" > \"$TK_OUT\"\nexit 3\n");
    std::string script = dir.path() + "/shell.sh";
    ASSERT_EQ(run_command("chmod +x '" + script + "'"), 0);
    test::ScopedEnv out("TK_OUT", dir.path() + "/out.txt");
    {
        // COMSPEC goes before SHELL; had SHELL been run, the status would be 1. An empty COMSPEC
        // counts as not set, and /bin/sh is the last choice.
        test::ScopedEnv comspec("COMSPEC", script);
        test::ScopedEnv shell("SHELL", "/bin/false");
        EXPECT_EQ(shell_program(), script);
        EXPECT_EQ(run_shell(), 3);
        EXPECT_EQ(dir.read("out.txt"), script + "\n");  // its own name as the only argument
    }
    {
        test::ScopedEnv comspec("COMSPEC", "");
        test::ScopedEnv shell("SHELL", "/bin/true");
        EXPECT_EQ(shell_program(), "/bin/true");
        EXPECT_EQ(run_shell(), 0);
    }
    {
        test::ScopedEnv comspec("COMSPEC", nullptr);
        test::ScopedEnv shell("SHELL", nullptr);
        EXPECT_EQ(shell_program(), "/bin/sh");
    }
    test::ScopedEnv comspec("COMSPEC", dir.path() + "/missing");
    // A shell that can't be started gives -1 with errno, unlike run_command, where the shell
    // itself answers 127.
    EXPECT_EQ(run_shell(), -1);
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace
}  // namespace tk::host
