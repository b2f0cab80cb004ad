// The "!" command of the real program on a pseudo-terminal: the shell (a small script
// standing in for the operator's sh) gets the marker line in PS1, runs in the working
// folder of the run on a cooked terminal, and the editor comes back raw and whole. A door
// whose caller is on standard input and output refuses the shell.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "runtime/version.h"
#include "sample-bbs/sample_bbs.h"
#include "test_support/program_run.h"
#include "test_support/remote_peer.h"
#include "test_support/scratch_dir.h"

namespace tk {
namespace {

namespace fs = std::filesystem;

// A shell named sh that writes what it was given into `record` and leaves elsewhere.
std::string write_shell(const test::ScratchDir& dir, const std::string& record) {
    const std::string shell = dir.path() + "/bin/sh";
    dir.write("bin/sh",
              "#!/bin/sh\n"
              "{ echo \"PS1=$PS1\"; echo \"PWD=$(pwd)\"; stty -a; } > '" +
                  record +
                  "'\n"
                  "cd / || exit 1\n"
                  "exit 0\n");
    ::chmod(shell.c_str(), 0755);
    return shell;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DosShellRun, ShellGetsTheMarkerAndTheEditorComesBack) {
    test::ScratchDir dir;
    sample::write_sample_bbs(dir.path(), sample::standard_sample("1.10"));
    const std::string record = dir.path() + "/record.txt";
    test::RunOptions options;
    options.env = {{"TARN_KEL_DRIVES", "C=" + dir.path()},
                   {"SHELL", write_shell(dir, record)},
                   {"PS1", "my prompt> "}};
    options.unset_env = {"COMSPEC"};
    options.directory = dir.path();
    test::ProgramRun s(options);
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for("Which Area?")) << s.shown();
    s.type("1\r");
    ASSERT_TRUE(s.wait_for(")Don't save")) << s.shown();
    const termios editing = s.settings();
    s.type("!");
    ASSERT_TRUE(s.wait_for("Shell]")) << s.shown();
    ASSERT_TRUE(s.wait_for(")Don't save")) << s.shown();  // drawn again after the shell
    // The program is in its own working folder again (the shell left for "/"), and the
    // terminal is raw again, as it was while editing.
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(s.pid()) + "/cwd"),
              fs::canonical(dir.path()));
    const termios after = s.settings();
    EXPECT_EQ(after.c_lflag, editing.c_lflag);
    EXPECT_EQ(after.c_iflag, editing.c_iflag);
    s.type("!");  // a second shell: the same prompt, not extended again
    ASSERT_TRUE(s.wait_for("Shell]")) << s.shown();
    ASSERT_TRUE(s.wait_for(")Don't save")) << s.shown();
    const int status = s.save_and_end();
    ASSERT_TRUE(WIFEXITED(status)) << s.shown();
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(s.terminal_restored());
    // The shell runs on the shell's own screen: the alternate one is left before it and
    // taken again after it.
    const std::string& out = s.shown();
    const std::size_t shell = out.find("Shell]");
    ASSERT_NE(shell, std::string::npos);
    EXPECT_LT(out.find("\033[?1049h"), shell);
    EXPECT_LT(out.rfind("\033[?1049l", shell), shell);
    EXPECT_NE(out.rfind("\033[?1049l", shell), std::string::npos);
    EXPECT_NE(out.find("\033[?1049h", shell), std::string::npos);

    const std::string got = read_file(record);
    EXPECT_NE(got.find("PS1=[" + program_version_text() + " Shell]\nmy prompt> \n"),
              std::string::npos)
        << got;
    EXPECT_NE(got.find("PWD=" + fs::canonical(dir.path()).string() + "\n"), std::string::npos)
        << got;
    // The shell had the terminal as it was before the run: line editing and echo.
    EXPECT_NE(got.find(" icanon"), std::string::npos) << got;
    EXPECT_EQ(got.find("-icanon"), std::string::npos) << got;
}

TEST(DosShellRun, ADoorOnStandardInputAndOutputRefusesTheShell) {
    test::ScratchDir dir;
    sample::write_sample_bbs(dir.path(), sample::standard_sample("1.10"));
    const std::string record = dir.path() + "/record.txt";
    test::SocketPeer peer;
    test::RunOptions o;
    o.args = {"-p1", "-b2400"};
    o.env = {{"TARN_KEL_PORT1", "fd:0"},
             {"TARN_KEL_DRIVES", "C=" + dir.path()},
             {"TARN", "C:\\TARN"},
             {"SHELL", write_shell(dir, record)}};
    o.unset_env = {"TARN-KEL", "HALCYON", "TARN_KEL_TEST_EXIT", "COMSPEC"};
    o.directory = dir.path();
    o.local_terminal = false;
    o.line_fd = peer.program_fd();
    o.line_on_stdio = true;
    test::ProgramRun run(o);
    std::string seen;
    auto sees = [&](const std::string& text) {
        for (int i = 0; i < 500; ++i) {
            seen += peer.received(20);
            if (seen.find(text) != std::string::npos) return true;
        }
        return false;
    };
    ASSERT_TRUE(sees("Which Area?")) << seen;
    peer.send("1\r");
    ASSERT_TRUE(sees("TARNKEL.ZIP")) << seen;
    peer.send("!");
    ASSERT_TRUE(sees("No DOS shell")) << seen;
    peer.send("q");
    ASSERT_TRUE(sees("Which Area?")) << seen;
    peer.send("q\r");
    const int status = run.wait_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(fs::exists(record));
}

}  // namespace
}  // namespace tk
