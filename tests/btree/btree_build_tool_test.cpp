// The btree-build tool: builds a valid index from "key item" lines and reports failures.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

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

}  // namespace
}  // namespace tk::test
