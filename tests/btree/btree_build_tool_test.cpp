// The btree-build tool: builds a valid index from "key item" lines and reports failures;
// an existing index stays whole until the new one takes its place.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "btree/btree_fixture.h"

namespace tk::test {
namespace {

class BtreeBuildTool : public BtreeTest {
  protected:
    void SetUp() override {
        tool_ = std::string(TK_BINARY_DIR) + "/tools/btree-build/btree-build";
        ASSERT_TRUE(std::filesystem::exists(tool_)) << tool_ << " not built";
    }
    // Runs the tool on the input; its exit status, standard error in `err`.
    int run(const std::string& args, const std::string& input, std::string& err) {
        write_bytes(path("in.txt"), input);
        std::string cmd = tool_ + " " + args + " < " + path("in.txt") + " 2> " + path("err.txt");
        int status = std::system(cmd.c_str());
        err = file_bytes(path("err.txt"));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string tool_;
};

TEST_F(BtreeBuildTool, BuildsAnIndexWithDuplicateKeys) {
    std::string input;
    for (int i = 0; i < 300; ++i)
        input += "FILE" + std::to_string(i % 40) + ".ZIP " + std::to_string(i) + "\n";
    std::string err;
    ASSERT_EQ(run("--block-size 64 --buffers 4 " + path("t.ndx"), input, err), 0) << err;
    IndexCheck c = check_index_file(path("t.ndx"), cb_default_compare);
    EXPECT_TRUE(c.ok()) << c.report();
    EXPECT_EQ(c.pairs.size(), 300u);
}

TEST_F(BtreeBuildTool, ReportsFailuresAndBadInput) {
    std::string err;
    EXPECT_EQ(run(path("t.ndx"), "abc 1\nABC 1\n", err), 1);
    EXPECT_NE(
        err.find("context: inserting key into node, function: cbinsert\nduplicate key/item pair\n"),
        std::string::npos)
        << err;
    EXPECT_EQ(run(path("t.ndx"), "abc one\n", err), 2);
    EXPECT_EQ(run("--block-size 1024 --buffers 2", "", err), 2) << "no file named";
}

// Files in the scratch folder other than the index and the tool's input and output.
std::vector<std::string> strays(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "t.ndx" && name != "in.txt" && name != "err.txt") names.push_back(name);
    }
    return names;
}

TEST_F(BtreeBuildTool, ExistingIndexStaysWholeUntilTheNewOneIsComplete) {
    std::string err;
    ASSERT_EQ(run(path("t.ndx"), "OLD.ZIP 1\nOLDER.ZIP 2\n", err), 0) << err;
    const std::string old_index = file_bytes(path("t.ndx"));
    const std::string folder = path("");

    // Failures of the build, in the input and in the engine.
    EXPECT_EQ(run(path("t.ndx"), "NEW.ZIP 1\nNEW.ZIP one\n", err), 2);
    EXPECT_EQ(file_bytes(path("t.ndx")), old_index);
    EXPECT_EQ(run(path("t.ndx"), "NEW.ZIP 1\nNEW.ZIP 1\n", err), 1);
    EXPECT_EQ(file_bytes(path("t.ndx")), old_index);
    EXPECT_TRUE(strays(folder).empty());

    // Killed while it reads its input: the new index is still under its temporary name.
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(input[0], 0);
        ::close(input[1]);
        ::execl(tool_.c_str(), tool_.c_str(), path("t.ndx").c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(input[0]);
    const std::string lines = "NEW.ZIP 1\nNEWER.ZIP 2\n";
    ASSERT_EQ(::write(input[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    for (int i = 0; i < 500 && strays(folder).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(strays(folder).size(), 1u) << "no index being built";
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(input[1]);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(file_bytes(path("t.ndx")), old_index);
    for (const std::string& name : strays(folder))
        std::filesystem::remove(path(name));

    // A build that completes replaces the old index.
    ASSERT_EQ(run(path("t.ndx"), lines, err), 0) << err;
    IndexCheck c = check_index_file(path("t.ndx"), cb_default_compare);
    EXPECT_TRUE(c.ok()) << c.report();
    EXPECT_EQ(c.pairs.size(), 2u);
    EXPECT_TRUE(strays(folder).empty());
}

}  // namespace
}  // namespace tk::test
